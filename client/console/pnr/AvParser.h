#pragma once

#include "console/pnr/AvResult.h"

#include <QByteArray>

#include <memory>

// Reads availability displays into a TAVRESULT. A text whose first line is not an availability header
// leaves the previous result in place, so paging and other replies never lose the last availability.
class TAvParser {
public:
    TAvParser() = delete;

    // One-line layout. cutByWidth: the display arrives as 80-column pieces (wrapped text), else as lines.
    // True when result was replaced.
    static bool ParseAV(const QByteArray& text, bool cutByWidth, std::unique_ptr<TAVRESULT>& result);
    // Two-line layout: a flight line may continue on the next display line with further pairs.
    static bool ParseAV2(const QByteArray& text, std::unique_ptr<TAVRESULT>& result);

    static constexpr int kSlots = 32;
    static constexpr int kSlots2 = 27;
};
