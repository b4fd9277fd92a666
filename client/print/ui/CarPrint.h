#pragma once

#include "CarDeliveryForm.h"
#include "PrintWindow.h"

#include <QByteArray>
#include <QMap>

#include <functional>
#include <memory>

class QCheckBox;
class QPushButton;
class QToolButton;
struct TFormControl;

// The car-rental slip window: the slip panel as the form describes it, the look-up of an order, and
// printing the panel. The work is done by TCarDeliveryForm.
class TfrmCarDelivery : public TPrintWindow {
    Q_OBJECT
public:
    explicit TfrmCarDelivery(QWidget* parent = nullptr);
    ~TfrmCarDelivery() override;

    // The look-up by "ID"; web pages call it with fromWeb set after showing the window.
    void GetData(const QByteArray& name, const QByteArray& value, bool fromWeb);

    TCarDeliveryForm& Form() { return *form; }
    // The widget shown for a control of the slip ("ed_price", "PanelNoticeS", ...), or null.
    QWidget* Control(const QByteArray& name) const { return controls.value(name); }

    QWidget* PanelMain = nullptr;
    QPushButton *btPrint = nullptr, *btClose = nullptr;
    QToolButton* sbSetup = nullptr;
    QCheckBox *cbPrintLine = nullptr, *cbPrintStaticText = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    void ShowState() override { FromForm(); }

private:
    QWidget* Build(const TFormControl& control, QWidget* parent);
    void Run(const std::function<void()>& step);
    void Edited(const QByteArray& name, const QString& text);
    void ToForm();
    void FromForm();

    std::unique_ptr<TCarDeliveryForm> form;
    QMap<QByteArray, QWidget*> controls;
};

extern TfrmCarDelivery* frmCarDelivery;
