#pragma once

#include "DeliveryForm.h"
#include "PrintWindow.h"

#include <QByteArray>
#include <QMap>

#include <memory>

class QCheckBox;
class QPushButton;
class QToolButton;
struct TFormControl;

// The delivery slip window: the slip panel as the form describes it (labels, edits, memos at their places),
// the look-up of an order, and printing the panel. The work is done by TDeliveryForm.
class TfrmDelivery : public TPrintWindow {
    Q_OBJECT
public:
    explicit TfrmDelivery(QWidget* parent = nullptr);
    ~TfrmDelivery() override;

    // The look-up by "PNR" or "ID"; web pages call it with fromWeb set after showing the window.
    void GetData(const QByteArray& name, const QByteArray& value, bool fromWeb);

    TDeliveryForm& Form() { return *form; }
    // The widget shown for a control of the slip ("ed_price1", "PanelSub", ...), or null.
    QWidget* Control(const QByteArray& name) const { return controls.value(name); }

    QWidget* Panel1 = nullptr;
    QPushButton *btPrint = nullptr, *btClose = nullptr;
    QToolButton* sbSetup = nullptr;
    QCheckBox *cbPrintLine = nullptr, *cbPrintStaticText = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    void ShowState() override { FromForm(); }

private:
    QWidget* Build(const TFormControl& control, QWidget* parent);
    void Run(const std::function<void()>& step);
    // The agent changed a value: the slip recomputes its totals.
    void Edited(const QByteArray& name, const QString& text);
    void ToForm();
    void FromForm();

    std::unique_ptr<TDeliveryForm> form;
    QMap<QByteArray, QWidget*> controls;
    bool showing = false;  // widgets are being set from the form
};

extern TfrmDelivery* frmDelivery;
