#pragma once

#include "app/LoginDesk.h"
#include "chat/ui/IChatDesk.h"
#include "console/callerid/ui/CallerDesk.h"
#include "console/ui/console/SignInCompanions.h"
#include "phone/ui/PhoneDesk.h"

#include <QByteArray>
#include <QMainWindow>

#include <functional>
#include <memory>

class QAction;
class QComboBox;
class QFontComboBox;
class QLabel;
class QMenu;
class QSpinBox;
class QTabWidget;
class QTimer;
class QToolBar;
class QToolButton;
class QTreeWidget;
class QUrl;
class QLineEdit;
class QWidget;
class TChatClient;
class TChatDesk;
class TPhoneSeat;
class TChkCodePrompt;
class TClientServices;
class TConsoleEdit;
class TConsoleInput;
class TDesktopOpener;
class TFocusKeystrokePlayer;
class TLogViewer;
class TTrayIcon;
class TUpdateChecker;
class TWebTabs;
class TVoipPhone;
class SipUserAgent;
struct TPersonInfo;

// The main window: tool bar, status bar, login panel and the page control with the console and the web
// tabs. It loads the settings and opens the session log while it is created, before any other window of
// the program exists.
class TfrmMain : public QMainWindow,
                 public IPhoneDesk,
                 public ICallerDesk,
                 public IChatDesk,
                 public ILoginDesk {
    Q_OBJECT
    // Declared first: freed after the window's other members, yet before its child widgets (the pages and
    // what hangs on them), which the window's base class frees last; see the destructor.
    std::unique_ptr<TClientServices> services;

public:
    explicit TfrmMain(std::unique_ptr<TClientServices> services, QWidget* parent = nullptr);
    ~TfrmMain() override;

    // The owner of the service objects, for the windows the start-up block hands it to.
    TClientServices& Services() { return *services; }

    // Messaging's and the phone seat's parts of the desk.
    TChatDesk& Chat() { return *chat; }
    TPhoneSeat& Seat() { return *seat; }

    // Hooks set by the start-up block to reach windows of other subsystems without depending on them.
    std::function<void()> HideSystemMsg;
    // Appends a notice (link mark-up, GBK) to the system-notice window and shows it.
    std::function<void(const QByteArray& markup)> ShowSystemNotice;

    TSignInCompanions Companions;
    TDialPadLink DialPad;
    THandsetLink Handsets;
    // Makes the SIP phone's user agent; unset, the SIP phone has no engine.
    std::function<std::unique_ptr<SipUserAgent>()> MakeSipAgent;

    // The ten tab browsers' pages and the web-page bridge behind them.
    TWebTabs& WebTabs() { return *webTabs; }

    // The desk's commands that open windows of other subsystems, for the start-up block to connect.
    enum class TWindowCommand {
        Voucher,
        Delivery,
        CarDelivery,
        Voucher2,
        SystemNotices,
        Settings,
        KeyMap,
        IDCard
    };
    // Runs open from the command's menu item and tool button (where it has them) while context exists.
    void ConnectCommand(TWindowCommand command, QObject* context, const std::function<void()>& open);

    // Whether every tray icon hides the window on minimising (the settings' HIDE_ON_MINIMIZE).
    void SetTrayIconsHideOnMinimize(bool hide);

    // The date field; the calendar subsystem puts its picker in place of the plain one.
    void PlaceCalendar(QWidget* field);

    // Shows the loaded settings on the tool bar and the console (background, AV mode, font, colours).
    void ShowSettingsOnToolbar();
    // True when closing may go on; shows the warning when the phone seat is signed in.
    bool FormCloseQuery();
    void FormClose();
    // Shows whether the session's console is locked and starts the unlock count-down afresh, or stops it.
    void UpdateLockStatus();

    void pgcMainChange();
    // A double click on the tool bar opens its customise dialog; the layout chosen there is kept.
    void toolbarMainDblClick();
    void pgcMainDblClick();
    void TimerPageInitTimer();

    // Sign-in and sign-out. LoginDone takes the message of a successful login of ClientCmd.
    void LoginDone(const QByteArray& reply) override;
    void LogoutReset();
    void actLoginExecute();
    void actLogoutExecute();
    void actAboutExecute();

    // Incoming-call notice with the number alone (caller-ID box, phone). Any thread may call it: off the main
    // thread the number is handed over and the call returns at once.
    void ShowIncomingCall(const QByteArray& number) override;
    // Incoming-call notice with the customer's data when person is given. Main thread.
    void ShowCallerNotice(const QByteArray& number, const TPersonInfo* person) override;
    // Loads the caller's customer page into the user tab and brings that tab forward a second later.
    void OpenCallerPage(const QByteArray& number) override;
    void TimerPhoneInTimer();

    // The seat button: signs the seat in (and shows the dial pad) or out.
    void btnPhoneClick();
    // True from LoginDone until the next sign-out.
    bool SignedIn() const override { return signedIn; }
    // The console a new session writes to.
    IConsoleSink* SessionConsole() override;

    // The phone's windows and the call-centre listeners reach the desk through these.
    QWidget* DeskWindow() override { return this; }
    TClientSession* Session() override;
    TVoipPhone* Phone() override;
    TVoipPhone& NewPhone(TPhoneKind kind) override;
    void OfferSeat() override;
    bool SeatOffered() override;
    void ShowSeatSignedIn(bool signedIn) override;
    void TypeIntoActivePage(const QByteArray& text) override;
    void ShowPhoneVolumes(int speakerVolume, int micVolume) override;
    TClientSession* SignedInSession() override;
    void OpenCarOrders(const QByteArray& driverName) override;
    void SetPhoneImage(int imageIndex) override;
    TSignInCompanions& SignInCompanions() override { return Companions; }
    TDialPadLink& DialPadLink() override { return DialPad; }
    THandsetLink& HandsetLink() override { return Handsets; }

    // Edit commands on the active page: the console, or the browser of a web tab; nothing on the messaging
    // tab. Clear always clears the console.
    void actSelectAllExecute();
    void actCopyExecute();
    void actCutExecute();
    void actDelExecute();
    void actPasteExecute();
    void actUndoExecute();
    void actRedoExecute();
    void actClearExecute();
    // The active browser's navigation; its errors are swallowed.
    void actRefreshExecute();
    void actBackExecute();
    void actNextExecute();
    // The help pages of the agency server, the session log and the update check (which only tells).
    void actHelpExecute();
    void actLogExecute();
    void actUpdateExecute();
    // Opens an address through the desktop (DesktopOpener, which tells the agent when that fails); tests
    // replace it.
    std::function<void(const QUrl&)> OpenThroughDesktop;
    // Shows the dial pad and gives it the focus; unset while there is none.
    std::function<void()> ShowDialPad;
    // Cycles the availability display mode (ENCODE) and keeps IS_LOCAL in step.
    void actAVModeExecute();
    // Shows the availability mode (ENCODE) on the AV-mode button and the console's tray icon.
    void ShowAVMode();
    // A display editor changed: the confirm button waits for the agent.
    void actDisplayNeedCangeExecute();
    // Applies the display editors to the console at once and saves them.
    void actDisplayChangeOKExecute();
    // Runs "USE ETERM" with the chosen office (empty for the random choice) on the console tab.
    void cbOfficeChange();
    // Locks the console's session, or unlocks it when locked.
    void btnLockClick();
    // One second of the unlock count-down: shows the seconds left, unlocks at zero.
    void TimerLockTimer();
    int LockSecondsLeft() const { return lockSecondsLeft; }
    // The tray icons' double clicks and the messaging balloon's click.
    void TrayIconLButtonDblClick();
    void TrayIconChatLButtonDblClick();
    void TrayIconChatBalloonHintClick();
    void trayIconPhoneLButtonDblClick();

    // Messaging on and off, and the reconnect check.
    void actMsgExecute();
    void TimerMsgReconnectTimer();

    // The messaging windows reach the desk through these.
    const std::unique_ptr<TChatClient>& ChatConn() override;
    TChatClient& NewChatConn(const QByteArray& host, int port, TChatWindows windows) override;
    bool& MsgManualOff() override;
    QTreeWidget* FriendList() override { return tvFriendList; }
    QTabWidget* MessagePages() override { return pgcMsg; }
    TTrayIcon* ChatTrayIcon() override { return TrayIconChat; }
    void ShowMessagingConnected(bool connected) override;
    void SetChatTabImage(int imageIndex) override;
    QTimer* MsgReconnectTimer() override { return TimerMsgReconnect; }
    void ShowNotice(const QByteArray& markup) override;
    void RunConsoleCommand(const QByteArray& command) override;
    void OpenInTab(const QByteArray& tabName, const QByteArray& url) override;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The desk's widgets and helpers; other windows get what they need through the members above, tests
    // find them by their object names.

    // Menus (the items whose enable state follows the session) and the console's pop-up menu
    QAction *menuLogin = nullptr, *menuLogout = nullptr, *menuMsg = nullptr, *menuPrint1 = nullptr,
            *menuPrint2 = nullptr, *menuPrint3 = nullptr, *menuPrint4 = nullptr, *menuClear = nullptr,
            *menuUndo = nullptr, *menuRedo = nullptr, *menuCut = nullptr, *menuCopy = nullptr,
            *menuPaste = nullptr, *menuSelectAll = nullptr, *menuDel = nullptr, *menuParameter = nullptr,
            *menuKey = nullptr, *menuUpdate = nullptr, *menuLog = nullptr, *menuShowSystemMsg = nullptr,
            *menuAbout = nullptr;
    QAction *menuHelp = nullptr, *menuExit = nullptr, *menuShowPhone = nullptr;
    QMenu* PopupMenu = nullptr;
    QAction *pmenuClear = nullptr, *pmenuUndo = nullptr, *pmenuRedo = nullptr, *pmenuSelectAll = nullptr,
            *pmenuCut = nullptr, *pmenuCopy = nullptr, *pmenuPaste = nullptr, *pmenuDel = nullptr;

    // Tray icons
    TTrayIcon *TrayIcon = nullptr, *TrayIconChat = nullptr, *trayIconPhone = nullptr;

    // Tool bar
    QToolBar* toolbarMain = nullptr;
    QToolButton *btnLogin = nullptr, *btnLogout = nullptr, *btnRefresh = nullptr, *btnBack = nullptr,
                *btnNext = nullptr, *btnAVMode = nullptr, *btnPrint1 = nullptr, *btnPrint2 = nullptr,
                *btnMsg = nullptr, *btnLock = nullptr, *btnPhone = nullptr, *btnColorOK = nullptr,
                *btnIDCard = nullptr;
    // The date field: a plain one until PlaceCalendar puts the calendar subsystem's picker in its place.
    QWidget* Calendar = nullptr;
    QToolButton *edBackColor = nullptr, *edCmdColor = nullptr, *edResultColor = nullptr,
                *edSystemInfoColor = nullptr, *edJump1Color = nullptr, *edJump2Color = nullptr;
    QSpinBox* spFontSize = nullptr;
    QFontComboBox* edFont = nullptr;
    QComboBox* cbOffice = nullptr;

    // Status bar panes
    QLabel *stbConnected = nullptr, *stbPhone = nullptr, *stbMsg = nullptr, *stbLock = nullptr,
           *stbKey = nullptr, *stbTimer = nullptr, *stbOther = nullptr;

    // Login panel, shown until the first sign-in
    QWidget* PanelLogin = nullptr;
    QLabel* ImageLogin = nullptr;
    QLabel* Label1 = nullptr;

    // Page control, hidden until sign-in
    QTabWidget* pgcMain = nullptr;
    QWidget *tabAir = nullptr, *tabMain = nullptr, *tabBooking = nullptr, *tabRemitter = nullptr,
            *tabDelivery = nullptr, *tabDiffer = nullptr, *tabB2C = nullptr, *tabCar = nullptr,
            *tabTravel = nullptr, *tabChat = nullptr, *tabTemp = nullptr, *tabUserInfo = nullptr;
    TConsoleEdit* MemoAir = nullptr;
    TConsoleInput* ConsoleInput = nullptr;  // MemoAir's keys, links and double clicks
    QTreeWidget* tvFriendList = nullptr;
    QLineEdit* edtNotes = nullptr;
    QTabWidget* pgcMsg = nullptr;

    QTimer *TimerPageInit = nullptr, *TimerPhoneIn = nullptr, *TimerMsgReconnect = nullptr,
           *TimerLock = nullptr, *TimerPhoneReconnectNOUSE = nullptr, *TimerClock = nullptr;
    TUpdateChecker* autoUpgraderPro1 = nullptr;
    // The ten tab browsers and the web-page bridge (owned).
    TWebTabs* webTabs = nullptr;
    TDesktopOpener* DesktopOpener = nullptr;
    // The session log's viewer, made at its first showing.
    TLogViewer* LogViewer = nullptr;

    void FormCreate();
    void FormShow();
    // Puts the pictures on the tool bar, status panes, tray icons and messaging tab, each following its
    // image index from now on.
    void ShowImages();
    // Has the seat make CurPhone once, by PHONE_TYPE, bind its events and sign in when set to.
    void CreatePhone();
    void BuildToolbar();
    void BuildStatusBar();
    void BuildPages();
    void BuildTimers();
    QWidget* AddPage(const char* caption);
    void UpdateClock();

    void BuildMenus();
    void BuildTrayIcons();
    void BuildChat();
    void AutoSignIn();
    // The enable state of the session's commands after sign-in (true) or after sign-out (false).
    void ShowSessionCommands(bool signedIn);
    void ShowGovernedTabs(const QByteArray& reply);
    void StartCallerIdSources();
    void PlaceOnWorkArea();
    void ConnectConsoleInput();
    // A relay waiting for a check code still uses the session: then the action runs again once the relay
    // has returned, and the answer is true. pending keeps a second ask from queueing the action twice.
    bool RetryWhenIdle(bool TfrmMain::*pending, void (*action)(TfrmMain&));

    TFocusKeystrokePlayer* keystrokePlayer = nullptr;
    std::unique_ptr<TChatDesk> chat;
    std::unique_ptr<TPhoneSeat> seat;
    bool shownOnce = false;
    bool closed = false;
    bool closeDeferred = false;  // asked to close while a relay waits for a check code
    std::unique_ptr<TChkCodePrompt> chkCodePrompt;
    bool signedIn = false;
    bool logoutDeferred = false;  // asked to sign out while a relay waits for a check code
    int lockSecondsLeft = 0;
    // The display editors' face and size as last shown or confirmed, and the office choice in force.
    QString shownFontFace;
    int shownFontSize = 0;
    int officeInForce = 0;
    bool updateAsked = false;  // the agent asked for the update check: its outcome is shown either way
    void BindCommands();
    // Runs an edit step on the console, writable for the step.
    void EditConsole(const std::function<void()>& step);
    // Sends a standard edit command to the active browser unless the messaging tab is shown.
    void EditBrowser(int commandId);
    bool ConsoleTabActive() const;
};
