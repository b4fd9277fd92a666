/*
 * Takes a page's payment request through the gateway client to a modal window and runs the step of
 * the button pressed there. BindToDesk must come first: it supplies the owner and hooks the window
 * to sign-in and to the web pages. StartPayment then fetches the order's text and account, and
 * each button goes through RunStep, which builds the payment steps, reports their outcome and
 * catches what they throw. Text is GBK on the gateway side and is converted at the widgets.
 */
#include "app/PNRWinInfo.h"

#include "app/ClientServices.h"
#include "console/base/Gbk.h"
#include "console/base/Log.h"
#include "console/base/Utf8Text.h"
#include "console/bridge/WebBridge.h"
#include "console/payment/ChinaPNR.h"
#include "console/payment/PaymentSteps.h"
#include "console/settings/GlobalSetting.h"
#include "console/terminal/QKClientCmd.h"
#include "console/ui/console/MessageBoxes.h"
#include "console/ui/console/SignInCompanions.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <exception>

// Null until the window is made; the bridge handler checks it on each request.
TfrmPNRWin* frmPNRWin = nullptr;

namespace {

void WriteLog(const QByteArray& text) {
    if (MainLog) MainLog->WriteLine(text);
}

}  // namespace

TfrmPNRWin::TfrmPNRWin(QWidget* parent) : TSingleWindow("frmPNRWin", "航空公司网店支付出票", parent) {
    Label3 = new QLabel(Text("出票信息"), this);
    moPNRWinInfo = new QPlainTextEdit(this);
    moPNRWinInfo->setObjectName("moPNRWinInfo");
    moPNRWinInfo->setReadOnly(true);
    Label2 = new QLabel(Text("汇付账号"), this);
    edPNRAccount = new QLineEdit(this);
    edPNRAccount->setObjectName("edPNRAccount");
    Label1 = new QLabel(Text("支付密码"), this);
    edPNRPassword = new QLineEdit(this);
    edPNRPassword->setObjectName("edPNRPassword");
    edPNRPassword->setEchoMode(QLineEdit::Password);
    RadioGroup1 = new QGroupBox(Text("付款方式"), this);
    rbPNRPayTypeCredit = new QRadioButton(Text("信用账号"), RadioGroup1);
    rbPNRPayTypeCredit->setObjectName("rbPNRPayTypeCredit");
    // Both radio buttons share one parent, which makes them exclusive, so with this one preset a
    // choice is always in force.
    rbPNRPayTypeCredit->setChecked(true);
    rbPNRPayTypeCash = new QRadioButton(Text("付款账号"), RadioGroup1);
    rbPNRPayTypeCash->setObjectName("rbPNRPayTypeCash");
    auto* choices = new QHBoxLayout(RadioGroup1);
    choices->addWidget(rbPNRPayTypeCredit);
    choices->addWidget(rbPNRPayTypeCash);
    btnPNRWINAll = new QPushButton(Text("入库+支付+出票"), this);
    btnPNRWINAll->setObjectName("btnPNRWINAll");
    btnPNRWINPay = new QPushButton(Text("支付"), this);
    btnPNRWINPay->setObjectName("btnPNRWINPay");
    btnPNRWINOut = new QPushButton(Text("单独出票"), this);
    btnPNRWINOut->setObjectName("btnPNRWINOut");
    // Enter in the password box must not press a button by itself.
    for (QPushButton* button : {btnPNRWINAll, btnPNRWINPay, btnPNRWINOut}) button->setAutoDefault(false);

    auto* fields = new QGridLayout;
    fields->addWidget(Label2, 0, 0);
    fields->addWidget(edPNRAccount, 0, 1);
    fields->addWidget(Label1, 1, 0);
    fields->addWidget(edPNRPassword, 1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnPNRWINAll);
    buttons->addWidget(btnPNRWINPay);
    buttons->addWidget(btnPNRWINOut);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label3);
    layout->addWidget(moPNRWinInfo, 1);
    layout->addLayout(fields);
    layout->addWidget(RadioGroup1);
    layout->addLayout(buttons);
    resize(460, 420);

    connect(btnPNRWINAll, &QPushButton::clicked, this, [this] { btnPNRWINAllClick(); });
    connect(btnPNRWINPay, &QPushButton::clicked, this, [this] { btnPNRWINPayClick(); });
    connect(btnPNRWINOut, &QPushButton::clicked, this, [this] { btnPNRWINOutClick(); });
}

TfrmPNRWin::~TfrmPNRWin() = default;

void TfrmPNRWin::BindToDesk(TClientServices& owner, TSignInCompanions& companions, TWebBridge& bridge) {
    services = &owner;
    // Runs when sign-in calls it, not at binding, so the host, port and check key are those in
    // force at that moment. The owner is captured by reference and must outlive the companions.
    companions.CreatePaymentClient = [&owner] {
        TChinaPNR& gateway = owner.NewPNRWinConn(Setting.PNRWIN_HOST, Setting.PNRWIN_PORT);
        gateway.CheckKey = Setting.CHINAPAY_CHECKKEY;
        gateway.Log = MainLog;
    };
    bridge.Targets.StartPayment = [](const TPaymentRequest& request) {
        if (frmPNRWin) frmPNRWin->StartPayment(request);
    };
}

void TfrmPNRWin::StartPayment(const TPaymentRequest& request) {
    // exec() below runs an event loop of its own, so a page can ask again while the window is
    // open. Starting that payment would replace the order in the gateway client under the text
    // already on show.
    if (isVisible()) {
        WriteLog("payment window: already open, the payment of order " + request.OrderId +
                 " was not started");
        return;
    }
    // Null before BindToDesk, and also as long as sign-in has not created the gateway client; the
    // request is then only logged.
    TChinaPNR* gateway = services ? services->PNRWinConn() : nullptr;
    if (!gateway) {
        WriteLog("payment window: no payment gateway client, order " + request.OrderId);
        return;
    }
    try {
        const TPaymentStart start = TPaymentSteps(*gateway, services->ClientCmd()).Start(request);
        ShowOrder(start.Info, start.Account);
    } catch (const std::exception& e) {
        WriteLog(Utf8ToGbk("错误:") + e.what());
        // The error takes the place of the policy text and the account is emptied, so nothing of
        // an earlier order stays beside it. The window still opens, to let the user read the
        // error.
        ShowOrder(Utf8ToGbk("错误:") + e.what(), {});
    }
    exec();
}

void TfrmPNRWin::ShowOrder(const QByteArray& info, const QByteArray& account) {
    moPNRWinInfo->setPlainText(GbkToQString(info).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    edPNRAccount->setText(GbkToQString(account));
}

void TfrmPNRWin::btnPNRWINAllClick() {
    // Form() is read when the step runs, so it takes the account, password and pay type as they
    // stand at the click.
    RunStep([this](TPaymentSteps& steps) { return steps.PayAll(Form(), Setting.PNRWIN_RETURNURL); });
}

void TfrmPNRWin::btnPNRWINPayClick() {
    RunStep([this](TPaymentSteps& steps) { return steps.Pay(Form()); });
}

void TfrmPNRWin::btnPNRWINOutClick() {
    RunStep([](TPaymentSteps& steps) { return steps.Draw(); });
}

QByteArray TfrmPNRWin::PayType() const {
    // Anything but a checked cash button counts as credit, so an untouched window gives "1".
    return rbPNRPayTypeCash->isChecked() ? "2" : "1";
}

TPaymentForm TfrmPNRWin::Form() const {
    return {PayType(), QStringToGbk(edPNRAccount->text()), QStringToGbk(edPNRPassword->text())};
}

// TStep is a callable that takes TPaymentSteps& and returns a TPaymentOutcome. Exceptions stop
// here, so a step may throw freely and the window stays open.
template <typename TStep>
void TfrmPNRWin::RunStep(TStep step) {
    try {
        TChinaPNR* gateway = services ? services->PNRWinConn() : nullptr;
        if (!gateway) {
            Show({Utf8ToGbk("提示"), Utf8ToGbk("尚未登录，支付网关不可用。"), false});
            return;
        }
        // Made anew for each click: whatever a later step needs from an earlier one must be kept
        // in the gateway client or the session, not in this object.
        TPaymentSteps steps(*gateway, services->ClientCmd());
        Show(step(steps));
    } catch (const std::exception& e) {
        WriteLog(Utf8ToGbk("错误:") + e.what());
        ShowMessageBox(this, QMessageBox::Critical, Text("错误"), QString::fromLocal8Bit(e.what()));
    }
}

void TfrmPNRWin::Show(const TPaymentOutcome& outcome) {
    ShowMessageBox(this, QMessageBox::NoIcon, GbkToQString(outcome.Caption), GbkToQString(outcome.Text));
    // Closing also ends the exec() in which StartPayment is waiting.
    if (outcome.Close) close();
}
