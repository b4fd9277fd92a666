#pragma once

#include "print/ui/PrintWindow.h"

#include <QByteArray>
#include <QMap>

#include <functional>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QToolButton;
class TSlipForm;
struct TFormControl;

// Base of the slip windows (delivery, car rental): the slip panel as the form describes it (labels, edits,
// memos at their places), the print options and buttons under it, and the form's steps run with the
// widgets handed to it before and shown from it after.
class TSlipWindow : public TPrintWindow {
    Q_OBJECT
public:
    // The look-up of an order; web pages call it with fromWeb set after showing the window.
    void GetData(const QByteArray& name, const QByteArray& value, bool fromWeb);

    // The widget shown for a control of the slip, or null.
    QWidget* Control(const QByteArray& name) const { return controls.value(name); }

    QPushButton *btPrint = nullptr, *btClose = nullptr;
    QToolButton* sbSetup = nullptr;
    QCheckBox *cbPrintLine = nullptr, *cbPrintStaticText = nullptr;

protected:
    // what: the slip's name in the log.
    TSlipWindow(const char* instanceName, const char* utf8Caption, const char* what, QWidget* parent);

    // Builds the panel and the row of options and buttons under it; the window is fixed to the panel's
    // width and the given height, or to the screen's height with the panel scrolling inside when the given
    // height does not fit the screen. Returns the panel's widget.
    QWidget* Setup(TSlipForm& form, const TFormControl& panel, int height);
    // Enter in the edit looks up the order whose key (ID, PNR) is the text of orderEdit.
    void LookUpOnEnter(const char* edit, const char* key, const char* orderEdit);
    // What an edit of the slip looks like beyond its place and font.
    virtual void Dress(const TFormControl& control, QLineEdit* edit) {
        (void)control;
        (void)edit;
    }

    void showEvent(QShowEvent* event) override;
    void ShowState() override { FromForm(); }

private:
    QWidget* Build(const TFormControl& control, QWidget* parent);
    void Run(const std::function<void()>& step);
    // The agent changed a value: the slip runs what follows from it.
    void Edited(const QByteArray& name, const QString& text);
    void ToForm();
    void FromForm();

    const char* what;
    TSlipForm* form = nullptr;
    QMap<QByteArray, QWidget*> controls;
    bool showing = false;  // widgets are being set from the form
};
