#pragma once

#include "print/FormControl.h"

#include <QByteArray>
#include <QList>

// The car-rental slip as plain data: the panel "PanelMain" with the head and six sub-panels (car, the two
// alternative pick-up panels, money, the two alternative condition panels). The window shows it and the
// printer walks it; only the shown one of each pair is printed. Setting a text runs what the slip does on
// a change: the rent and the deposit give their amounts in capitals. Texts are GBK.
class TCarSlip {
public:
    TCarSlip();

    TFormControl PanelMain;

    TFormControl* Find(const QByteArray& name);
    const TFormControl* Find(const QByteArray& name) const;
    QByteArray Text(const QByteArray& name) const;
    void SetText(const QByteArray& name, const QByteArray& text);
    bool Shown(const QByteArray& panel) const;

    // The edits filled by name: those directly on PanelMain, then on PanelCarInfo, PanelGetInfoSD,
    // PanelMoney and PanelNoticeS, each in child order.
    QList<QByteArray> FilledNames() const;
    // Empties every edit and memo on PanelMain and its six sub-panels.
    void ClearData();
    // The look-up's reply: the panels its driving type chooses, the edits by name, the rental company.
    void Fill(const QByteArray& reply);

    // ed_pricecn / ed_prepricecn := "人民币" + the amount in capitals, when the amount is a number.
    void PriceChange();
    void PrepriceChange();
    void TotalAllChange();

private:
    void ShowPanels(bool selfOrDriver, bool selfDrive);
};
