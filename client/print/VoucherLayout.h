#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>

class TMPrinter;

// Where the itinerary receipt puts its texts on the receipt stock, in 0.1 mm from the calibrated origin
// (x to the right, y downwards).
namespace VoucherLayout {

struct TLine {
    int X1, Y1, X2, Y2;
};

// A text at its top-left corner: a component's value, or a caption (UTF-8).
struct TPlace {
    const char* Text;
    int X, Y;
};

// The form's grid, for plain paper.
const QList<TLine>& GridLines();
// The captions of the grid (3.0 mm), in writing order.
const QList<TPlace>& Captions();
// The 63 values, in writing order; Text is the component's name ("ed_name").
const QList<TPlace>& Values();

// Draws one receipt: with printLine the grid and captions first, then every value character by character.
// values: component name -> GBK text; a missing component prints nothing.
void Print(TMPrinter& printer, const QMap<QByteArray, QByteArray>& values, bool printLine);

}  // namespace VoucherLayout
