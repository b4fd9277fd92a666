#include "CarPrint.h"

#include "FormControl.h"
#include "Gbk.h"

#include <QCheckBox>
#include <QDateTime>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QToolButton>

TfrmCarDelivery* frmCarDelivery = nullptr;

namespace {

// Enter in these edits reloads the order of ed_orderid.
const char* const kReloading[] = {"ed_orderid", "ed_deposit", "ed_restprice", "ed_breakrulecredit",
                                  "ed_breakrulecreditreturndays"};

}  // namespace

TfrmCarDelivery::TfrmCarDelivery(QWidget* parent)
    : TPrintWindow("frmCarDelivery", "租车定单打印", parent),
      form(std::make_unique<TCarDeliveryForm>(Desk())) {
    const TCarSlip& slip = form->Slip;
    PanelMain = Build(slip.PanelMain, this);
    const int buttonsTop = slip.PanelMain.Height + 8;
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
        // Enter in an edit reloads the order; it must not press a button of the dialog.
        button->setAutoDefault(false);
        button->setDefault(false);
    }
    setFixedSize(slip.PanelMain.Width + 8, buttonsTop + 40);

    connect(btPrint, &QPushButton::clicked, this, [this] {
        bool printed = false;
        Run([this, &printed] { printed = form->Print(); });
        if (printed) close();
    });
    connect(btClose, &QPushButton::clicked, this, &QWidget::close);
    connect(sbSetup, &QToolButton::clicked, this, [this] {
        if (OpenSettings) OpenSettings();
    });
    for (const char* name : kReloading)
        connect(qobject_cast<QLineEdit*>(Control(name)), &QLineEdit::returnPressed, this, [this] {
            GetData("ID", QStringToGbk(qobject_cast<QLineEdit*>(Control("ed_orderid"))->text()), false);
        });
    FromForm();
}

TfrmCarDelivery::~TfrmCarDelivery() = default;

QWidget* TfrmCarDelivery::Build(const TFormControl& control, QWidget* parent) {
    using K = TFormControl::TKind;
    QWidget* widget = nullptr;
    const QString text = GbkToQString(control.Text);
    switch (control.Kind) {
        case K::Panel: {
            auto* panel = new QFrame(parent);
            panel->setFrameShape(QFrame::Panel);
            for (const TFormControl& child : control.Children) Build(child, panel);
            widget = panel;
            break;
        }
        case K::Label:
            widget = new QLabel(text, parent);
            break;
        case K::Edit: {
            auto* edit = new QLineEdit(text, parent);
            connect(edit, &QLineEdit::textEdited, this,
                    [this, name = control.Name](const QString& value) { Edited(name, value); });
            widget = edit;
            break;
        }
        case K::Memo:
        case K::Other:
            return nullptr;
    }
    QFont font(GbkToQString(control.FontName));
    if (control.FontSize > 0) font.setPointSize(control.FontSize);
    widget->setFont(font);
    widget->setGeometry(control.Left, control.Top, control.Width, control.Height);
    widget->setVisible(control.Visible);
    if (!control.Name.isEmpty()) {
        widget->setObjectName(QString::fromLatin1(control.Name));
        controls.insert(control.Name, widget);
    }
    return widget;
}

void TfrmCarDelivery::showEvent(QShowEvent* event) {
    TPrintWindow::showEvent(event);
    if (event->spontaneous()) return;
    const QByteArray now = QDateTime::currentDateTime().toString("yyyy-MM-dd hh:mm").toLatin1();
    Run([this, now] { form->FormShow(now); });
}

void TfrmCarDelivery::GetData(const QByteArray& name, const QByteArray& value, bool fromWeb) {
    Run([&] { form->GetData(name, value, fromWeb); });
}

void TfrmCarDelivery::Run(const std::function<void()>& step) {
    try {
        ToForm();
        step();
    } catch (const std::exception& failure) {
        Log(QByteArray("car-rental slip: ") + failure.what());
    }
    FromForm();
}

void TfrmCarDelivery::Edited(const QByteArray& name, const QString& text) {
    form->Slip.SetText(name, QStringToGbk(text));
    FromForm();
}

void TfrmCarDelivery::ToForm() {
    form->PrintLine = cbPrintLine->isChecked();
    form->PrintStaticText = cbPrintStaticText->isChecked();
}

void TfrmCarDelivery::FromForm() {
    for (auto it = controls.cbegin(); it != controls.cend(); ++it) {
        const TFormControl* control = form->Slip.Find(it.key());
        if (!control) continue;
        const QString text = GbkToQString(control->Text);
        if (auto* edit = qobject_cast<QLineEdit*>(it.value())) {
            if (edit->text() != text) edit->setText(text);
        } else if (auto* label = qobject_cast<QLabel*>(it.value())) {
            if (label->text() != text) label->setText(text);
        } else if (control->Kind == TFormControl::TKind::Panel) {
            it.value()->setVisible(control->Visible);
        }
    }
    cbPrintLine->setChecked(form->PrintLine);
    cbPrintStaticText->setChecked(form->PrintStaticText);
}
