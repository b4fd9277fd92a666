#pragma once

#include <QByteArray>
#include <QMainWindow>

#include <functional>
#include <memory>

class QComboBox;
class QDateEdit;
class QFontComboBox;
class QLabel;
class QSpinBox;
class QTabWidget;
class QTimer;
class QToolBar;
class QToolButton;
class QTreeWidget;
class QLineEdit;
class QWidget;
class TBrowser;
class TChatClient;
class TChinaPNR;
class TChkCodePrompt;
class TConsoleEdit;
class TConsoleInput;
class TFocusKeystrokePlayer;
class TLog;
class TQKClientCmd;
class TUpdateChecker;
class TWebTabs;
class TVoipPhone;

// The main window: tool bar, status bar, login panel and the page control with the console and the web
// tabs. It loads the settings and opens the session log while it is created, before any other window of
// the program exists.
class TfrmMain : public QMainWindow {
    Q_OBJECT
public:
    explicit TfrmMain(QWidget* parent = nullptr);
    ~TfrmMain() override;

    // Hooks set by the start-up block to reach windows of other subsystems without depending on them.
    std::function<void()> HideDialPad;

    // Tool bar
    QToolBar* toolbarMain = nullptr;
    QToolButton *btnLogin = nullptr, *btnLogout = nullptr, *btnRefresh = nullptr, *btnBack = nullptr,
                *btnNext = nullptr, *btnAVMode = nullptr, *btnPrint1 = nullptr, *btnPrint2 = nullptr,
                *btnMsg = nullptr, *btnLock = nullptr, *btnPhone = nullptr, *btnColorOK = nullptr,
                *btnIDCard = nullptr;
    QDateEdit* Calendar = nullptr;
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
    TWebTabs* WebTabs = nullptr;

    // Shows the loaded settings on the tool bar and the console (background, AV mode, font, colours).
    void ShowSettingsOnToolbar();
    // True when closing may go on; shows the warning when the phone seat is signed in.
    bool FormCloseQuery();
    void FormClose();

    void pgcMainChange();
    void pgcMainDblClick();
    void TimerPageInitTimer();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormCreate();
    void FormShow();
    void BuildToolbar();
    void BuildStatusBar();
    void BuildPages();
    void BuildTimers();
    QWidget* AddPage(const char* caption);
    void UpdateClock();

    TFocusKeystrokePlayer* keystrokePlayer = nullptr;
    bool shownOnce = false;
    bool closed = false;
    bool closeDeferred = false;  // asked to close while a relay waits for a check code
    std::unique_ptr<TChkCodePrompt> chkCodePrompt;
};

// Process-wide globals of the main window.
extern TfrmMain* frmMain;
extern TQKClientCmd* ClientCmd;
extern TChatClient* ChatConn;
extern TChinaPNR* PNRWinConn;
extern TVoipPhone* CurPhone;
extern TLog* MainLog;
extern TBrowser *BrowserMain, *BrowserBooking, *BrowserRemitter, *BrowserDelivery, *BrowserDiffer, *BrowserCar,
    *BrowserB2C, *BrowserTravel, *BrowserTemp, *BrowserUserInfo;
extern TBrowser* ActiveBrowser;
extern QByteArray PendingCommand;
extern int InsertMode;  // 1 insert, 2 overwrite
extern bool MsgManualOff;
