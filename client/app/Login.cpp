#include "app/Login.h"

#include "app/ClientServices.h"
#include "app/LoginDesk.h"
#include "console/base/Gbk.h"
#include "console/base/Log.h"
#include "console/base/TextUtil.h"
#include "console/base/Utf8Text.h"
#include "console/settings/ClientVersion.h"
#include "console/settings/GlobalSetting.h"
#include "console/settings/ServerEntry.h"
#include "console/terminal/QKClientCmd.h"
#include "console/ui/console/MessageBoxes.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include <exception>

TfrmLogin* frmLogin = nullptr;

namespace {

// Installation values: the agency's server entries ("label:host:port") below the configured one. Two
// entries on each of two network lines, two secure entries and a backup; replace them with the agency's
// own hosts when installing.
constexpr const char* kServerEntries[] = {
    "线路一:line1.agency.example:80",        "线路一(8080):line1.agency.example:8080",
    "线路二:line2.agency.example:80",        "线路二(8080):line2.agency.example:8080",
    "安全线路一:secure1.agency.example:443", "安全线路二:secure2.agency.example:443",
    "备用线路:backup.agency.example:58080",
};

// The wait after a successful login, with the event loop running, before the dialog closes: the desk then
// lays itself out and asks the server for its offices with the window blocked, so what is already waiting
// (the dialog's last drawing, input under way) is handled first.
constexpr int kLoginSettleMs = 800;

}  // namespace

TfrmLogin::TfrmLogin(TClientServices& services, ILoginDesk& desk, QWidget* parent)
    : TSingleWindow("frmLogin", "用户登录", parent), services(services), desk(desk) {
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint);

    User_ID = new QLineEdit(this);
    User_ID->setObjectName("User_ID");
    User_ID->setMaxLength(kFieldLength);
    Passwd = new QLineEdit(this);
    Passwd->setObjectName("Passwd");
    Passwd->setMaxLength(kFieldLength);
    Passwd->setEchoMode(QLineEdit::Password);
    Passwd->setStyleSheet("lineedit-password-character: 42");
    cmbServer = new QComboBox(this);
    cmbServer->setObjectName("cmbServer");
    cmbServer->setMinimumContentsLength(28);
    for (const char* entry : kServerEntries) cmbServer->addItem(Text(entry));
    cbSave = new QCheckBox(Text("保存我的用户名、口令"), this);
    cbSave->setObjectName("cbSave");
    cbSave->setChecked(true);
    btLogin = new QPushButton(Text("连接"), this);
    btLogin->setObjectName("btLogin");
    btLogin->setDefault(true);
    btExit = new QPushButton(Text("退出"), this);
    btExit->setObjectName("btExit");

    auto* fields = new QGridLayout;
    fields->addWidget(new QLabel(Text("用户名："), this), 0, 0);
    fields->addWidget(User_ID, 0, 1);
    fields->addWidget(new QLabel(Text("口令："), this), 1, 0);
    fields->addWidget(Passwd, 1, 1);
    fields->addWidget(new QLabel(Text("服务器地址："), this), 2, 0);
    fields->addWidget(cmbServer, 2, 1);
    fields->addWidget(cbSave, 3, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btLogin);
    buttons->addWidget(btExit);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(btLogin, &QPushButton::clicked, this, &TfrmLogin::btLoginClick);
    connect(btExit, &QPushButton::clicked, this, &TfrmLogin::btExitClick);
    FormCreate();
}

void TfrmLogin::FormCreate() {
    User_ID->setText(GbkToQString(Setting.DEFAULT_USER));
    Passwd->setText(GbkToQString(Setting.DEFAULT_PASSWORD.Value));
    cmbServer->setEditable(true);
    cmbServer->insertItem(0, GbkToQString(DefaultServerEntry(Setting.DEFAULT_HOST, Setting.DEFAULT_PORT)));
    cmbServer->setCurrentIndex(0);
    cmbServer->installEventFilter(this);
    cmbServer->lineEdit()->installEventFilter(this);
    cbSave->setChecked(Setting.IS_AUTO_CONNECT);
}

void TfrmLogin::showEvent(QShowEvent* event) {
    TSingleWindow::showEvent(event);
    if (const QScreen* s = screen()) move(s->availableGeometry().center() - rect().center());
    StartShowing();
}

// Every showing starts like the first: a password typed for an earlier sign-in is not kept unless it is
// remembered, "连接" answers Enter (a click on "退出" made that button the default), and typing goes to the
// first empty field.
void TfrmLogin::StartShowing() {
    Passwd->setText(GbkToQString(Setting.DEFAULT_PASSWORD.Value));
    btExit->setDefault(false);
    btLogin->setDefault(true);
    QLineEdit* first = User_ID;
    if (!User_ID->text().isEmpty() && Passwd->text().isEmpty()) first = Passwd;
    first->setFocus(Qt::OtherFocusReason);
}

bool TfrmLogin::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && cmbServer->isEditable() &&
        (watched == cmbServer || watched == cmbServer->lineEdit())) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() != Qt::Key_Tab && key->key() != Qt::Key_Backtab) {
            cmbServerKeyDown();
            // The key goes on to the box as it now is, a pick-only list.
            QKeyEvent copy(key->type(), key->key(), key->modifiers(), key->text(), key->isAutoRepeat(),
                           key->count());
            QCoreApplication::sendEvent(cmbServer, &copy);
            return true;
        }
    }
    return TSingleWindow::eventFilter(watched, event);
}

// Free typing ends at the first key: from then on only the listed entries can be chosen.
void TfrmLogin::cmbServerKeyDown() {
    const int index = cmbServer->currentIndex();
    cmbServer->setEditable(false);
    cmbServer->setCurrentIndex(index);
}

void TfrmLogin::btExitClick() {
    reject();
}

bool TfrmLogin::SignIn(const QByteArray& host, int port, const QByteArray& user, const QByteArray& password,
                       QByteArray& reply) {
    try {
        // A session left from a refused automatic sign-in is replaced, not leaked.
        TQKClientCmd& session = services.NewClientCmd(host, port, desk.SessionConsole(), MainLog);
        session.AvMode = Setting.ENCODE != 0 ? 1 : 0;
        if (session.Login(user, password, reply)) return true;
    } catch (const std::exception& e) {
        reply = e.what();
        if (MainLog) MainLog->WriteLine(Utf8ToGbk("错误:") + reply);
    }
    services.FreeClientCmd();
    ShowMessageBox(this, QMessageBox::NoIcon, Text("错误"), GbkToQString(reply));
    return false;
}

void TfrmLogin::btLoginClick() {
    // One sign-in at a time: the button stays off while this one runs, and a signed-in desk is left alone.
    if (!btLogin->isEnabled() || desk.SignedIn()) return;

    TServerEntry server;
    QByteArray error;
    if (!ParseServerEntry(QStringToGbk(cmbServer->currentText()), server, error)) {
        ShowMessageBox(this, QMessageBox::Critical, Text("错误"), GbkToQString(error));
        return;
    }
    const QByteArray user = QStringToGbk(User_ID->text());
    const QByteArray password = QStringToGbk(Passwd->text());

    btLogin->setEnabled(false);
    QByteArray reply;
    if (!SignIn(server.Host, server.Port, user, password, reply)) {
        btLogin->setEnabled(true);
        return;
    }
    Delay(kLoginSettleMs);
    accept();
    Setting.DEFAULT_HOST = server.Host;
    Setting.DEFAULT_PORT = server.Port;
    Setting.IS_AUTO_CONNECT = cbSave->isChecked();
    if (cbSave->isChecked()) {
        Setting.DEFAULT_USER = user;
        Setting.DEFAULT_PASSWORD.Set(password);
    }
    btLogin->setEnabled(true);
    desk.LoginDone(reply);
}
