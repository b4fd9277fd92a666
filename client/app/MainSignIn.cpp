// The main window's sign-in completion and sign-out: what the desk shows and starts once the agency server
// has accepted the agent, and how it is taken down again.
#include "app/About.h"
#include "app/ClientServices.h"
#include "app/Login.h"
#include "app/Main.h"
#include "app/ScreenPlacement.h"
#include "app/ToolbarLayout.h"
#include "app/WebTabs.h"
#include "console/base/ClientFolder.h"
#include "console/base/FreedHeap.h"
#include "console/base/Gbk.h"
#include "console/base/IniFile.h"
#include "console/base/Log.h"
#include "console/base/MainImageIndex.h"
#include "console/base/Regex.h"
#include "console/base/Utf8Text.h"
#include "console/pnr/SDList.h"
#include "console/settings/ClientVersion.h"
#include "console/settings/GlobalSetting.h"
#include "console/terminal/QKClientCmd.h"
#include "console/ui/browser/Browser.h"
#include "console/ui/console/ConsoleEdit.h"
#include "console/ui/console/ConsoleInput.h"
#include "console/ui/console/MessageBoxes.h"
#include "console/ui/console/TrayIcon.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QFontComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTabWidget>
#include <QThread>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <exception>

namespace {

constexpr int kNewsBalloonMs = 10000;
// The session cookie reaches the browser engine's network side on a thread of its own, and the main page
// is loaded right after it; a short plain pause of the main thread (no window events run) lets the cookie
// arrive before that first request.
constexpr unsigned long kBrowserHandOverPauseMs = 50;
// By then the main page and messaging have come in; what start-up and sign-in freed is handed back.
constexpr int kReleaseHeapAfterSignInMs = 5000;

// The login reply's tags that show or hide a tab, in the order they are applied.
struct TTabTag {
    const char* Tag;
    QWidget* TfrmMain::*Tab;
};

}  // namespace

void TfrmMain::AutoSignIn() {
    if (!Setting.IS_AUTO_CONNECT || Setting.DEFAULT_USER.isEmpty()) return;
    QByteArray message;
    try {
        TQKClientCmd& session =
            services->NewClientCmd(Setting.DEFAULT_HOST, Setting.DEFAULT_PORT, MemoAir, MainLog);
        session.AvMode = Setting.ENCODE != 0 ? 1 : 0;
        if (session.Login(Setting.DEFAULT_USER, Setting.DEFAULT_PASSWORD.Value, message)) {
            LoginDone(message);
            return;
        }
    } catch (const std::exception& e) {
        message = e.what();
        if (MainLog) MainLog->WriteLine(Utf8ToGbk("错误:") + message);
    }
    // The refused session stays with the owner, signed out; the login dialog replaces it.
    ShowMessageBox(this, QMessageBox::Critical, Text("错误"), GbkToQString(message));
}

void TfrmMain::actLoginExecute() {
    if (signedIn || !frmLogin) return;
    frmLogin->exec();
}

void TfrmMain::actLogoutExecute() {
    if (!services->ClientCmd()) return;
    if (RetryWhenIdle(&TfrmMain::logoutDeferred, [](TfrmMain& window) { window.actLogoutExecute(); })) return;
    LogoutReset();
    services->FreeClientCmd();
}

void TfrmMain::actAboutExecute() {
    if (frmAbout) frmAbout->exec();
}

void TfrmMain::LoginDone(const QByteArray& reply) {
    const QByteArray loginMsg = GetTagValue("loginmsg", reply);
    const QByteArray title = GetTagValue("title", reply);
    if (!loginMsg.isEmpty())
        ShowMessageBox(this, QMessageBox::Information, Text("消息"), GbkToQString(loginMsg));
    if (!title.isEmpty())
        setWindowTitle(GbkToQString(title) + " --" + QString::fromLatin1(kProductName) +
                       QString::fromLatin1(kClientVersion) + "--");

    // Tabs shown and hidden while the desk is laid out must not load their pages before the session
    // cookie is handed over; the active page is chosen below.
    QSignalBlocker pagesQuiet(pgcMain);
    PanelLogin->hide();
    pgcMain->show();
    MemoAir->SetReadOnly(false);
    ConnectConsoleInput();
    TQKClientCmd& session = *services->ClientCmd();
    session.UpdateLockStatus = [this] { UpdateLockStatus(); };

    cbOffice->clear();
    cbOffice->addItem(Text("随机"));
    if (const auto offices = session.GetPidOffices())
        for (const QByteArray& office : *offices) cbOffice->addItem(GbkToQString(office));
    officeInForce = cbOffice->currentIndex();

    signedIn = true;
    ShowSessionCommands(true);
    stbConnected->setProperty("imageIndex", ImageIndex::Connected);
    stbConnected->setText("Connected");
    stbPhone->setProperty("imageIndex", ImageIndex::SeatSignedOut);

    webTabs->BindNavigationHandlers();
    ShowGovernedTabs(reply);
    QThread::msleep(kBrowserHandOverPauseMs);
    session.SetBrowserSession(services->BrowserMain.get());
    if (Setting.EMBED_BROWSER.compare("FIREFOX", Qt::CaseInsensitive) == 0)
        TimerPageInit->start();
    else
        session.OpenMainPage(services->BrowserMain.get());
    services->ActiveBrowser = nullptr;
    pagesQuiet.unblock();

    if (pgcMain->isTabVisible(pgcMain->indexOf(tabAir))) {
        pgcMain->setCurrentWidget(tabAir);
        MemoAir->setFocus();
    } else {
        pgcMain->setCurrentWidget(tabMain);
        tabMain->setFocus();
    }

    if (Companions.CreateMessaging) Companions.CreateMessaging();
    if (Companions.CreatePaymentClient) Companions.CreatePaymentClient();
    if (Setting.QKCHAT_IS_AUTO_CONNECT) {
        TimerMsgReconnect->start();
        if (Companions.ToggleMessaging) Companions.ToggleMessaging();
    }
    StartCallerIdSources();

    RestoreToolbarLayout(toolbarMain, ClientPath(kToolbarLayoutFile));
    PlaceOnWorkArea();
    for (TTrayIcon* icon : {TrayIcon, TrayIconChat, trayIconPhone})
        icon->HideOnMinimize = Setting.HIDE_ON_MINIMIZE;

    // Shown also when the news could not be fetched (then empty).
    QByteArray news;
    session.GetLoginNews(news);
    TrayIcon->ShowBalloonHint(Text("公告"), QString::fromUtf8(news), QSystemTrayIcon::Information,
                              kNewsBalloonMs);
    QTimer::singleShot(kReleaseHeapAfterSignInMs, this, [] { ReleaseFreedHeap(); });
}

void TfrmMain::LogoutReset() {
    TQKClientCmd& session = *services->ClientCmd();
    if (session.PidLock) session.ExecCommand("UNLOCK");
    cbOffice->clear();
    MemoAir->Clear();
    webTabs->ClearAddresses();
    if (Companions.LogoutMessaging) Companions.LogoutMessaging();
    if (Companions.StopCallerIdListeners) Companions.StopCallerIdListeners();

    pgcMain->hide();
    PanelLogin->show();
    signedIn = false;
    ShowSessionCommands(false);
    stbConnected->setProperty("imageIndex", ImageIndex::Disconnected);
    stbConnected->setText("Disconnect");
    if (HideSystemMsg) HideSystemMsg();

    try {
        SaveToolbarLayout(toolbarMain, ClientPath(kToolbarLayoutFile));
    } catch (const TIniWriteError& e) {
        if (MainLog) MainLog->WriteLine(e.what());
        ShowMessageBox(this, QMessageBox::Critical, Text("错误"), QString::fromLocal8Bit(e.what()));
    }
    if (Setting.CALLER_METHOD == 1 && Companions.CloseCallerIdBox)
        Companions.CloseCallerIdBox(Setting.CALLER_LAIDIANTONGPORT);
    // After the messaging log-out, whose disconnect event may have started the timer again.
    TimerMsgReconnect->stop();
    // The console no longer reaches the session that is about to go.
    ConsoleInput->SetSession({});
}

void TfrmMain::ConnectConsoleInput() {
    TConsoleInputSession session;
    TClientServices& owner = *services;
    session.Renderer = owner.ClientCmd()->Renderer.get();
    session.History = owner.ClientCmd()->CommandHistory.get();
    session.Airline = [&owner] {
        return owner.ClientCmd() ? owner.ClientCmd()->WorkingPnr->Airline : QByteArray();
    };
    session.PidLock = [&owner] { return owner.ClientCmd() && owner.ClientCmd()->PidLock; };
    session.Scheme = [&owner] { return owner.ClientCmd() ? owner.ClientCmd()->Scheme : QByteArray(); };
    session.RunCommand = [&owner](const QByteArray& command) {
        if (owner.ClientCmd()) owner.ClientCmd()->ExecCommand(command);
    };
    session.OpenInTempTab = [this](const QString& address) {
        pgcMain->setCurrentWidget(tabTemp);
        services->BrowserTemp->Navigate(QStringToGbk(address));
    };
    ConsoleInput->SetSession(session);
}

void TfrmMain::ShowSessionCommands(bool on) {
    menuLogin->setEnabled(!on);
    btnLogin->setEnabled(!on);
    for (QAction* action :
         {menuLogout, menuMsg, menuPrint1, menuPrint2, menuPrint3, menuPrint4, menuClear, menuUndo, menuRedo,
          menuCut, menuCopy, menuPaste, menuSelectAll, menuKey, menuUpdate, menuLog, menuShowSystemMsg})
        action->setEnabled(on);
    menuDel->setEnabled(false);
    menuParameter->setEnabled(true);
    // The pop-up menu keeps its state at sign-out.
    if (on) {
        for (QAction* action : {pmenuClear, pmenuUndo, pmenuRedo, pmenuSelectAll}) action->setEnabled(true);
        for (QAction* action : {pmenuCut, pmenuCopy, pmenuPaste, pmenuDel}) action->setEnabled(false);
    }
    for (QWidget* control : std::initializer_list<QWidget*>{
             btnLogout, btnRefresh, btnBack, btnNext, btnAVMode, btnPrint1, btnPrint2, btnMsg, btnLock,
             edBackColor, spFontSize, edFont, edCmdColor, edResultColor, edSystemInfoColor, edJump1Color,
             edJump2Color, cbOffice})
        control->setEnabled(on);
    // After sign-in the colour button waits for an edit of the colours.
    if (!on) btnColorOK->setEnabled(false);
}

void TfrmMain::ShowGovernedTabs(const QByteArray& reply) {
    static constexpr TTabTag kTabTags[] = {
        {"pageBlack", &TfrmMain::tabAir},         {"pageMain", &TfrmMain::tabMain},
        {"pageBooking", &TfrmMain::tabBooking},   {"pageRemitter", &TfrmMain::tabRemitter},
        {"pageDelivery", &TfrmMain::tabDelivery}, {"pageDiffer", &TfrmMain::tabDiffer},
        {"pageCar", &TfrmMain::tabCar},           {"pageChat", &TfrmMain::tabChat},
        {"pageB2C", &TfrmMain::tabB2C},           {"pageTravel", &TfrmMain::tabTravel},
    };
    for (const TTabTag& entry : kTabTags)
        pgcMain->setTabVisible(pgcMain->indexOf(this->*entry.Tab),
                               GetTagValue(entry.Tag, reply).compare("true", Qt::CaseInsensitive) == 0);
}

void TfrmMain::StartCallerIdSources() {
    switch (Setting.CALLER_METHOD) {
        case 0: {
            int failedPort = 0;
            if (Companions.StartCallerIdListeners && !Companions.StartCallerIdListeners(failedPort)) {
                QString warning =
                    Text("端口被占用，无法接收来电用户信息！(如果和其他程序冲突，可以先启动本软件)");
                if (failedPort > 0) warning += Text("\n被占用的端口：%1").arg(failedPort);
                ShowMessageBox(this, QMessageBox::Information, Text("警告"), warning);
            }
            break;
        }
        case 1:
            if (Companions.OpenCallerIdBox && !Companions.OpenCallerIdBox(Setting.CALLER_LAIDIANTONGPORT))
                ShowMessageBox(this, QMessageBox::Information, Text("警告"),
                               Text("来电通初始化失败，请检查来电通是否接好"));
            break;
        default:
            break;
    }
}

// The window fills the screen's work area.
void TfrmMain::PlaceOnWorkArea() {
    const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
    if (!s) return;
    const QRect area = s->availableGeometry();
    const QSize frame = frameGeometry().size() - geometry().size();
    setWindowState(windowState() & ~(Qt::WindowMaximized | Qt::WindowFullScreen));
    move(area.topLeft());
    resize(area.size() - frame);
    // A frame not known yet is counted once the window manager has put it on.
    QTimer::singleShot(0, this, [this] { KeepOnScreen(this); });
}
