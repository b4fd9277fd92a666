/*
 * Turns a form's description of a slip into widgets and keeps the two in step. Setup stores the
 * form and has Build create the widgets, then adds the options and buttons. Typing goes to the
 * form through Edited; larger steps go through Run, which passes the options in, does the step and
 * copies the form back to the widgets. The texts shown are thus the form's, and Setup must have
 * run before Run, Edited or LookUpOnEnter is used.
 */
#include "print/ui/SlipWindow.h"

#include "console/base/Gbk.h"
#include "print/FormControl.h"
#include "print/SlipForm.h"

#include <QCheckBox>
#include <QDateTime>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QShowEvent>
#include <QToolButton>

#include <algorithm>

namespace {

constexpr int kTitleBarRoom = 40;       // pixels kept for the window's title bar and frame
constexpr int kSmallestSlipView = 200;  // the slip's part in view on the smallest screen

}  // namespace

TSlipWindow::TSlipWindow(const char* instanceName, const char* utf8Caption, const char* what, QWidget* parent)
    : TPrintWindow(instanceName, utf8Caption, parent), what(what) {}

QWidget* TSlipWindow::Setup(TSlipForm& slipForm, const TFormControl& panel, int height) {
    form = &slipForm;
    // The slip scrolls inside the window when the window would be taller than the screen (a slip of many
    // flight lines); the options and buttons stay in sight under it.
    const int below = height - panel.Height;
    int shownHeight = panel.Height;
    const QScreen* screen = this->screen();
    if (screen) {
        const int room = screen->availableGeometry().height() - kTitleBarRoom - below;
        // With 768 pixels available and 48 below, room is 680: a slip of 900 is cut to 680 and
        // scrolls, one of 600 is shown whole. When room falls under 200, the 200 win, even if the
        // window then exceeds the screen.
        shownHeight = std::min(panel.Height, std::max(room, kSmallestSlipView));
    }
    const bool scrolls = shownHeight < panel.Height;
    auto* slipView = new QScrollArea(this);
    slipView->setObjectName("SlipView");
    slipView->setFrameShape(QFrame::NoFrame);
    slipView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    slipView->setVerticalScrollBarPolicy(scrolls ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    // The window grows by the bar's width, so that the bar does not cover the slip's right edge.
    const int scrollBarWidth = scrolls ? slipView->verticalScrollBar()->sizeHint().width() : 0;
    QWidget* panelWidget = Build(panel, slipView);
    slipView->setWidget(panelWidget);
    slipView->setGeometry(0, 0, panel.Left + panel.Width + scrollBarWidth, shownHeight);
    const int buttonsTop = shownHeight + 8;
    cbPrintLine = new QCheckBox(QString::fromUtf8("打印边框"), this);
    cbPrintLine->setObjectName("cbPrintLine");
    cbPrintLine->setGeometry(8, buttonsTop, 90, 24);
    cbPrintStaticText = new QCheckBox(QString::fromUtf8("打印静态文字"), this);
    cbPrintStaticText->setObjectName("cbPrintStaticText");
    cbPrintStaticText->setGeometry(104, buttonsTop, 120, 24);
    sbSetup = new QToolButton(this);
    sbSetup->setObjectName("sbSetup");
    sbSetup->setText(QString::fromUtf8("设置"));
    sbSetup->setToolTip(QString::fromUtf8("参数设置..."));
    sbSetup->setGeometry(470, buttonsTop, 60, 26);
    btPrint = new QPushButton(QString::fromUtf8("(&P)打印"), this);
    btPrint->setObjectName("btPrint");
    btPrint->setGeometry(540, buttonsTop, 85, 26);
    btClose = new QPushButton(QString::fromUtf8("(&C)退出"), this);
    btClose->setObjectName("btClose");
    btClose->setGeometry(634, buttonsTop, 85, 26);
    for (QPushButton* button : {btPrint, btClose}) {
        // Enter in an edit looks an order up; it must not press a button of the dialog.
        button->setAutoDefault(false);
        button->setDefault(false);
    }
    setFixedSize(panel.Width + 8 + scrollBarWidth, shownHeight + below);

    connect(btPrint, &QPushButton::clicked, this, [this] {
        // Run swallows an exception from Print, leaving printed false, so the window closes only
        // after Print has returned true.
        bool printed = false;
        Run([this, &printed] { printed = form->Print(); });
        if (printed) close();
    });
    connect(btClose, &QPushButton::clicked, this, &QWidget::close);
    connect(sbSetup, &QToolButton::clicked, this, [this] {
        if (OpenSettings) OpenSettings();
    });
    return panelWidget;
}

QWidget* TSlipWindow::Build(const TFormControl& control, QWidget* parent) {
    using K = TFormControl::TKind;
    QWidget* widget = nullptr;
    const QString text = GbkToQString(control.Text);
    switch (control.Kind) {
        case K::Panel: {
            auto* panel = new QFrame(parent);
            panel->setFrameShape(QFrame::Panel);
            // Children take the panel as parent, so their positions count from its corner.
            for (const TFormControl& child : control.Children) Build(child, panel);
            widget = panel;
            break;
        }
        case K::Label:
            widget = new QLabel(text, parent);
            break;
        case K::Edit: {
            auto* edit = new QLineEdit(text, parent);
            Dress(control, edit);
            // textEdited reports typing only, not setText, so FromForm cannot set this off.
            connect(edit, &QLineEdit::textEdited, this,
                    [this, name = control.Name](const QString& value) { Edited(name, value); });
            widget = edit;
            break;
        }
        case K::Memo: {
            auto* memo = new QPlainTextEdit(text, parent);
            // A memo signals changes made by code as well; showing tells FromForm's own writing
            // from the agent's typing.
            connect(memo, &QPlainTextEdit::textChanged, this, [this, memo, name = control.Name] {
                if (!showing) Edited(name, memo->toPlainText());
            });
            widget = memo;
            break;
        }
        case K::Other:
            // Nothing is made for this kind, nor for any children it has.
            return nullptr;
    }
    QFont font(GbkToQString(control.FontName));
    if (control.FontSize > 0) font.setPointSize(control.FontSize);
    widget->setFont(font);
    widget->setGeometry(control.Left, control.Top, control.Width, control.Height);
    widget->setVisible(control.Visible);
    // A control without a name is shown but not entered, so FromForm does not refresh it.
    if (!control.Name.isEmpty()) {
        widget->setObjectName(QString::fromLatin1(control.Name));
        controls.insert(control.Name, widget);
    }
    return widget;
}

void TSlipWindow::showEvent(QShowEvent* event) {
    TPrintWindow::showEvent(event);
    // A spontaneous event comes from the window system, for instance on restoring a minimised
    // window; it must not start the form again.
    if (event->spontaneous()) return;
    const QByteArray now = QDateTime::currentDateTime().toString("yyyy-MM-dd hh:mm").toLatin1();
    Run([this, now] { form->FormShow(now); });
}

void TSlipWindow::GetData(const QByteArray& name, const QByteArray& value, bool fromWeb) {
    // Data may arrive before the window was ever shown, and the step needs the form and check
    // boxes that Setup provides.
    MakeContents();
    Run([&] { form->GetData(name, value, fromWeb); });
}

void TSlipWindow::LookUpOnEnter(const char* edit, const char* key, const char* orderEdit) {
    // Both names must belong to line edits already built. The order text is read when Enter is
    // pressed, not now.
    auto* order = qobject_cast<QLineEdit*>(Control(orderEdit));
    connect(qobject_cast<QLineEdit*>(Control(edit)), &QLineEdit::returnPressed, this,
            [this, key, order] { GetData(key, QStringToGbk(order->text()), false); });
}

void TSlipWindow::Run(const std::function<void()>& step) {
    try {
        ToForm();
        step();
    } catch (const std::exception& failure) {
        Log(QByteArray(what) + ": " + failure.what());
    }
    // Runs after a failure too, so the widgets show whatever the form had changed before the step
    // threw.
    FromForm();
}

void TSlipWindow::Edited(const QByteArray& name, const QString& text) {
    form->SetText(name, QStringToGbk(text));
    // Setting one text may change others in the form, so all named widgets are brought up to date.
    FromForm();
}

void TSlipWindow::ToForm() {
    // Texts need no copying here, since Edited hands them over as they are typed.
    form->PrintLine = cbPrintLine->isChecked();
    form->PrintStaticText = cbPrintStaticText->isChecked();
}

void TSlipWindow::FromForm() {
    showing = true;
    for (auto it = controls.cbegin(); it != controls.cend(); ++it) {
        const TFormControl* control = form->Control(it.key());
        if (!control) continue;
        const QString text = GbkToQString(control->Text);
        if (auto* edit = qobject_cast<QLineEdit*>(it.value())) {
            // Unchanged texts are left alone, because setText would move the cursor to the end
            // while the agent types.
            if (edit->text() != text) edit->setText(text);
        } else if (auto* memo = qobject_cast<QPlainTextEdit*>(it.value())) {
            if (memo->toPlainText() != text) memo->setPlainText(text);
        } else if (auto* label = qobject_cast<QLabel*>(it.value())) {
            if (label->text() != text) label->setText(text);
        } else if (control->Kind == TFormControl::TKind::Panel) {
            // The car slip shows one panel of each pair as the order asks.
            it.value()->setVisible(control->Visible);
        }
    }
    cbPrintLine->setChecked(form->PrintLine);
    cbPrintStaticText->setChecked(form->PrintStaticText);
    showing = false;
}
