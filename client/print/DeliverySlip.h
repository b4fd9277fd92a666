#pragma once

#include "print/FormControl.h"

#include <QByteArray>
#include <QList>

#include <cstdint>

// The delivery slip as plain data: the panel "Panel1" with its captions, edits and memos and the money block
// "PanelSub", with n flight lines of twelve edits each. The window shows it and the printer walks it. Setting
// a text runs what the slip does on a change: a line's fares give its total, the line totals and the other
// fees the grand total, and the grand total its amount in capitals. Texts are GBK.
class TDeliverySlip {
public:
    // lines below 1 make no flight line.
    explicit TDeliverySlip(int lines);

    TFormControl Panel1;
    int Lines = 0;
    int WindowHeight = 0;

    // The control of a name anywhere on the slip, or null.
    TFormControl* Find(const QByteArray& name);
    const TFormControl* Find(const QByteArray& name) const;
    QByteArray Text(const QByteArray& name) const;
    // Sets a text; when it changes, the totals that depend on it follow.
    void SetText(const QByteArray& name, const QByteArray& text);

    // The edits and memos directly on Panel1 (the flight lines after the others), then those on PanelSub.
    QList<QByteArray> ValueNames() const;
    // Empties every edit and memo.
    void ClearData();
    // Every edit and memo from the reply's tag named like it without "ed_", then the amount in capitals.
    void Fill(const QByteArray& reply);
    // ed_big := "人民币" + the grand total in capitals (零元整 when it is no number).
    void TotalAllChange();

    // A money text as a fixed-point amount (x 10000); false for a text that is no decimal number or too
    // large.
    static bool ParseAmount(const QByteArray& text, int64_t& amount);
    // A count of tickets: a whole decimal number; false for any other text.
    static bool ParseCount(const QByteArray& text, int& count);
    // The shortest form of an amount: 1250, 12.5, -0.05.
    static QByteArray FormatAmount(int64_t amount);

private:
    void PriceChange();
    void TotalChange();
};
