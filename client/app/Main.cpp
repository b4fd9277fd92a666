/*
 * Builds the desk's main window and runs its life from first showing to close. The constructor
 * makes the widgets first, then loads the settings and fills the widgets from them, so the build
 * steps depend on their order. The first show event starts the automatic sign-in and the phone.
 * Closing waits for a busy session, then for the phone seat to be signed out, and FormClose then
 * signs out, saves the settings and ends the log. State shown by pictures lives in dynamic
 * properties of the widgets, which the images follow.
 */
#include "app/Main.h"

#include "app/AirlineTab.h"
#include "app/ChkCodePrompt.h"
#include "app/ClientServices.h"
#include "app/MainImages.h"
#include "app/ScreenPlacement.h"
#include "app/WebTabs.h"
#include "chat/ui/ChatDesk.h"
#include "console/airline/AirlineWebs.h"
#include "console/base/ClientFolder.h"
#include "console/base/ConsoleStyle.h"
#include "console/base/Gbk.h"
#include "console/base/IniFile.h"
#include "console/base/Log.h"
#include "console/base/MainImageIndex.h"
#include "console/base/Utf8Text.h"
#include "console/session/UpdateChecker.h"
#include "console/settings/ClientVersion.h"
#include "console/settings/GlobalSetting.h"
#include "console/terminal/QKClientCmd.h"
#include "console/ui/console/ConsoleEdit.h"
#include "console/ui/console/ConsoleInput.h"
#include "console/ui/console/FocusKeystrokePlayer.h"
#include "console/ui/console/ImageIndex.h"
#include "console/ui/console/MessageBoxes.h"
#include "console/ui/console/TrayIcon.h"
#include "phone/VoipPhone.h"
#include "phone/ui/PhoneSeat.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QDateTime>
#include <QFontComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QSpinBox>
#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Platform colour values keep red in the low byte, then green, then blue.
QColor ToQColor(uint32_t value) {
    // Bits above the low 24 are dropped. 0xFF8000 gives red 0x00, green 0x80 and blue 0xFF, a
    // light blue and not the orange an RGB reading would suggest.
    return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}

QToolButton* AddButton(QToolBar* bar, const char* name, const char* caption) {
    auto* button = new QToolButton(bar);
    button->setObjectName(QString::fromLatin1(name));
    button->setText(Text(caption));
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    bar->addWidget(button);
    return button;
}

// The palette serves the eye only. The number itself is kept in the colorValue property,
// unchanged, so it can be read back without turning a QColor into the platform's byte order again.
void ShowColor(QToolButton* editor, uint32_t value) {
    QPalette palette = editor->palette();
    palette.setColor(QPalette::Button, ToQColor(value));
    editor->setPalette(palette);
    editor->setAutoFillBackground(true);
    editor->setProperty("colorValue", static_cast<uint>(value));
}

// A property set before anything followed it keeps its value; else the control starts with `index`.
void StartAt(QObject* target, const char* property, int index) {
    // An unset dynamic property reads as an invalid QVariant, which tells "never set" apart from
    // an index of 0. ShowSettingsOnToolbar, for example, has set btnAVMode's imageIndex before
    // ShowImages runs, so that value stays.
    if (!target->property(property).isValid()) target->setProperty(property, index);
}

void ShowToolImage(QToolButton* button, const char* name) {
    button->setIcon(ToolImage(name));
}

}  // namespace

TfrmMain::TfrmMain(std::unique_ptr<TClientServices> services, QWidget* parent)
    : QMainWindow(parent), services(std::move(services)) {
    setObjectName("frmMain");
    resize(1024, 720);
    chkCodePrompt = std::make_unique<TChkCodePrompt>();
    // Only a plain pointer is handed over and the window stays the owner, so the destructor has to
    // take it back before the prompt is freed.
    SetDefaultCheckCodePrompt(chkCodePrompt.get());
    // The order matters from here on: BuildTimers writes the clock into a status pane, FormCreate
    // needs the pages, timers and tool bar editors, and ShowImages needs the tray icons as well as
    // the settings that FormCreate loads.
    BuildToolbar();
    BuildStatusBar();
    BuildPages();
    BuildTimers();
    BuildMenus();
    BuildTrayIcons();
    FormCreate();
    BindCommands();
    ShowImages();
    BuildChat();
    seat = std::make_unique<TPhoneSeat>(*this);
}

TfrmMain::~TfrmMain() {
    // A window destroyed without having been closed still signs out and saves here, while the
    // services and child widgets that FormClose uses exist.
    if (!closed) FormClose();
    // The shops' tabs are pages of this window.
    FreeAirlineWebs();
    // The player is a child of this window and dies with it, so the global pointer to it must be
    // cleared first.
    SetKeystrokePlayer(nullptr);
    // Cleared only while it is still this window's prompt; one set by someone else in the meantime
    // is left in place.
    if (DefaultCheckCodePrompt() == chkCodePrompt.get()) SetDefaultCheckCodePrompt(nullptr);
    // The console input works on the owner's typing state and the session's renderer, and the console it
    // hangs on goes only after the owner: it goes now, so no event of the console's teardown reaches them.
    delete ConsoleInput;
    ConsoleInput = nullptr;
    // The pages go after the owner of the service objects: a page change while they go must not reach it.
    pgcMain->disconnect(this);
}

// Finds the tool bar action that carries the present date field and swaps the widget at that spot.
// If no action carries it, nothing changes and the given field is not taken over.
void TfrmMain::PlaceCalendar(QWidget* field) {
    for (QAction* action : toolbarMain->actions()) {
        if (toolbarMain->widgetForAction(action) != Calendar) continue;
        field->setObjectName("Calendar");
        // Its parts sit at fixed places: a full bar must not squeeze it, nor a tall bar stretch it.
        field->setFixedSize(field->sizeHint());
        // The new field goes in before the old action is removed, since that action marks the
        // position; without it the field would land at the end of the bar.
        toolbarMain->insertWidget(action, field);
        toolbarMain->removeAction(action);
        delete Calendar;
        Calendar = field;
        return;
    }
}

void TfrmMain::BuildToolbar() {
    toolbarMain = addToolBar(Text("工具栏"));
    toolbarMain->setObjectName("toolbarMain");
    // Lets eventFilter see the bar's double clicks, which open the customise dialog.
    toolbarMain->installEventFilter(this);
    btnLogin = AddButton(toolbarMain, "btnLogin", "登录");
    btnLogout = AddButton(toolbarMain, "btnLogout", "注销");
    btnRefresh = AddButton(toolbarMain, "btnRefresh", "刷新");
    btnBack = AddButton(toolbarMain, "btnBack", "后退");
    btnNext = AddButton(toolbarMain, "btnNext", "前进");
    btnAVMode = AddButton(toolbarMain, "btnAVMode", "AV");
    btnPrint1 = AddButton(toolbarMain, "btnPrint1", "客票");
    btnPrint2 = AddButton(toolbarMain, "btnPrint2", "配送单");
    btnMsg = AddButton(toolbarMain, "btnMsg", "消息");
    btnLock = AddButton(toolbarMain, "btnLock", "锁定解锁");
    btnPhone = AddButton(toolbarMain, "btnPhone", "座席");
    btnIDCard = AddButton(toolbarMain, "btnIDCard", "ID");
    toolbarMain->addSeparator();

    auto* plainDate = new QDateEdit(toolbarMain);
    plainDate->setObjectName("Calendar");
    plainDate->setDisplayFormat("yyyy-MM-dd");
    plainDate->setCalendarPopup(true);
    Calendar = plainDate;
    toolbarMain->addWidget(Calendar);

    edBackColor = AddButton(toolbarMain, "edBackColor", "背景");
    spFontSize = new QSpinBox(toolbarMain);
    spFontSize->setObjectName("spFontSize");
    // The spin box clamps what it is given: a stored size of 4 shows as 6, and one of 100 as 72.
    spFontSize->setRange(6, 72);
    toolbarMain->addWidget(spFontSize);
    edCmdColor = AddButton(toolbarMain, "edCmdColor", "指令");
    edResultColor = AddButton(toolbarMain, "edResultColor", "结果");
    edSystemInfoColor = AddButton(toolbarMain, "edSystemInfoColor", "提示");
    edJump1Color = AddButton(toolbarMain, "edJump1Color", "链接1");
    edJump2Color = AddButton(toolbarMain, "edJump2Color", "链接2");
    edFont = new QFontComboBox(toolbarMain);
    edFont->setObjectName("edFont");
    toolbarMain->addWidget(edFont);
    btnColorOK = AddButton(toolbarMain, "btnColorOK", "确定");
    toolbarMain->addSeparator();

    cbOffice = new QComboBox(toolbarMain);
    cbOffice->setObjectName("cbOffice");
    cbOffice->setEditable(true);
    cbOffice->setEditText(Text("配置选择(随机)"));
    cbOffice->setMinimumContentsLength(14);
    toolbarMain->addWidget(cbOffice);

    // Until an agent signs in, only signing in makes sense.
    for (QToolButton* b : {btnLogout, btnRefresh, btnBack, btnNext, btnPrint1, btnPrint2, btnMsg, btnLock,
                           btnPhone, btnIDCard})
        b->setEnabled(false);
    // Handled apart from the loop because it is a combo box and not a QToolButton.
    cbOffice->setEnabled(false);
}

void TfrmMain::BuildStatusBar() {
    auto pane = [this](const char* name, int minimumWidth) {
        auto* label = new QLabel(statusBar());
        label->setObjectName(QString::fromLatin1(name));
        label->setMinimumWidth(minimumWidth);
        statusBar()->addWidget(label);
        return label;
    };
    stbConnected = pane("stbConnected", 24);
    stbPhone = pane("stbPhone", 24);
    stbMsg = pane("stbMsg", 24);
    stbLock = pane("stbLock", 24);
    stbKey = pane("stbKey", 40);
    // Matches the insert mode of 1 that FormCreate sets; from then on the text follows
    // InsertModeChanged.
    stbKey->setText(Text("插入"));
    stbTimer = pane("stbTimer", 150);
    stbOther = pane("stbOther", 120);
    stbOther->setText(QString::fromLatin1(kProductName) + " " + QString::fromLatin1(kClientVersion));
}

QWidget* TfrmMain::AddPage(const char* caption) {
    auto* page = new QWidget(pgcMain);
    pgcMain->addTab(page, Text(caption));
    return page;
}

void TfrmMain::BuildPages() {
    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);

    PanelLogin = new QWidget(central);
    PanelLogin->setObjectName("PanelLogin");
    auto* loginLayout = new QVBoxLayout(PanelLogin);
    Label1 = new QLabel(Text("单击下面登录："), PanelLogin);
    Label1->setObjectName("Label1");
    ImageLogin = new QLabel(Text("登录"), PanelLogin);
    ImageLogin->setObjectName("ImageLogin");
    ImageLogin->setToolTip(Text("点击此处登录"));
    ImageLogin->setCursor(Qt::PointingHandCursor);
    ImageLogin->setFrameShape(QFrame::Box);
    ImageLogin->setAlignment(Qt::AlignCenter);
    ImageLogin->setMinimumSize(120, 60);
    // A QLabel has no click signal, so the mouse release is caught in eventFilter and passed to
    // the login button.
    ImageLogin->installEventFilter(this);
    loginLayout->addStretch();
    loginLayout->addWidget(Label1, 0, Qt::AlignHCenter);
    loginLayout->addWidget(ImageLogin, 0, Qt::AlignHCenter);
    loginLayout->addStretch();
    layout->addWidget(PanelLogin);

    pgcMain = new QTabWidget(central);
    pgcMain->setObjectName("pgcMain");
    tabAir = AddPage("黑屏");
    tabMain = AddPage("菜单");
    tabBooking = AddPage("订座");
    tabRemitter = AddPage("出票");
    tabDelivery = AddPage("配送");
    tabDiffer = AddPage("异地");
    tabB2C = AddPage("B2C");
    tabCar = AddPage("租车");
    tabTravel = AddPage("旅游");
    tabChat = AddPage("消息");
    tabTemp = AddPage("临时");
    tabUserInfo = AddPage("用户");
    // One name for each AddPage call, in the same order. The loop below runs to the number of
    // tabs, so a page added or moved above needs the same change here, or names shift and the
    // array is read past its end.
    const char* names[] = {"tabAir", "tabMain", "tabBooking", "tabRemitter", "tabDelivery", "tabDiffer",
                           "tabB2C", "tabCar",  "tabTravel",  "tabChat",     "tabTemp",     "tabUserInfo"};
    for (int i = 0; i < pgcMain->count(); ++i)
        pgcMain->widget(i)->setObjectName(QString::fromLatin1(names[i]));

    auto* airLayout = new QVBoxLayout(tabAir);
    airLayout->setContentsMargins(0, 0, 0, 0);
    MemoAir = new TConsoleEdit(tabAir);
    MemoAir->setObjectName("MemoAir");
    airLayout->addWidget(MemoAir);
    // The input shares the pending command and the insert mode with the services object, which is
    // why the destructor deletes it before the services go.
    ConsoleInput = new TConsoleInput(MemoAir, this->services->PendingCommand, this->services->InsertMode);
    ConsoleInput->setObjectName("ConsoleInput");
    connect(ConsoleInput, &TConsoleInput::InsertModeChanged, this,
            [this](int mode) { stbKey->setText(mode == 2 ? Text("改写") : Text("插入")); });
    keystrokePlayer = new TFocusKeystrokePlayer(this);
    SetKeystrokePlayer(keystrokePlayer);

    auto* chatLayout = new QVBoxLayout(tabChat);
    auto* splitter = new QSplitter(tabChat);
    auto* friends = new QWidget(splitter);
    auto* friendsLayout = new QVBoxLayout(friends);
    friendsLayout->setContentsMargins(0, 0, 0, 0);
    tvFriendList = new QTreeWidget(friends);
    tvFriendList->setObjectName("tvFriendList");
    tvFriendList->setHeaderHidden(true);
    edtNotes = new QLineEdit(friends);
    edtNotes->setObjectName("edtNotes");
    friendsLayout->addWidget(tvFriendList);
    friendsLayout->addWidget(edtNotes);
    pgcMsg = new QTabWidget(splitter);
    pgcMsg->setObjectName("pgcMsg");
    // The chat tabs take the room the friend list leaves, with or without a tab open.
    splitter->setStretchFactor(1, 1);
    chatLayout->addWidget(splitter);

    // The login panel and the page control share one layout. With the pages hidden, the panel has
    // the whole area.
    pgcMain->hide();
    layout->addWidget(pgcMain);
    setCentralWidget(central);
}

void TfrmMain::BuildTimers() {
    // Creates a named timer without starting it. Of the timers made here only the clock runs at
    // once; the others wait for the code that needs them.
    auto timer = [this](const char* name, int interval) {
        auto* t = new QTimer(this);
        t->setObjectName(QString::fromLatin1(name));
        t->setInterval(interval);
        return t;
    };
    TimerPageInit = timer("TimerPageInit", 1000);
    TimerPhoneIn = timer("TimerPhoneIn", 1000);
    connect(TimerPhoneIn, &QTimer::timeout, this, &TfrmMain::TimerPhoneInTimer);
    TimerMsgReconnect = timer("TimerMsgReconnect", 60000);
    TimerLock = timer("TimerLock", 1000);
    TimerPhoneReconnectNOUSE = timer("TimerPhoneReconnectNOUSE", 60000);
    TimerClock = timer("TimerClock", 1000);
    connect(TimerClock, &QTimer::timeout, this, &TfrmMain::UpdateClock);
    TimerClock->start();
    // Fills the pane right away, as the first timeout comes only after a second.
    UpdateClock();
}

IConsoleSink* TfrmMain::SessionConsole() {
    return MemoAir;
}

void TfrmMain::UpdateClock() {
    stbTimer->setText(QDateTime::currentDateTime().toString("yyyy-MM-dd HH:mm:ss"));
}

void TfrmMain::ShowImages() {
    ShowToolImage(btnLogin, "login");
    ShowToolImage(btnLogout, "logout");
    ShowToolImage(btnRefresh, "refresh");
    ShowToolImage(btnBack, "back");
    ShowToolImage(btnNext, "forward");
    ShowToolImage(btnPrint1, "ticket");
    ShowToolImage(btnPrint2, "delivery");
    ShowToolImage(btnIDCard, "idcard");
    // The pictures for the AV modes lie in one run, so the mode is an offset into it: ENCODE 2
    // picks the third picture from AvModeFirst.
    StartAt(btnAVMode, "imageIndex", ImageIndex::AvModeFirst + Setting.ENCODE);
    StartAt(TrayIcon, "iconIndex", ImageIndex::AvModeFirst + Setting.ENCODE);
    StartAt(btnMsg, "imageIndex", ImageIndex::MsgDisconnected);
    StartAt(btnLock, "imageIndex", ImageIndex::Unlocked);
    StartAt(stbLock, "imageIndex", ImageIndex::Unlocked);
    StartAt(btnPhone, "imageIndex", ImageIndex::SeatSignedOut);
    StartAt(stbPhone, "imageIndex", ImageIndex::SeatSignedOut);
    StartAt(trayIconPhone, "imageIndex", ImageIndex::SeatSignedOut);
    StartAt(stbConnected, "imageIndex", ImageIndex::Disconnected);
    StartAt(tabChat, "imageIndex", ImageIndex::ChatTabNormal);
    // From here on a change of picture needs only a new value in the property. The starting values
    // above are set first, so each target has an index when it begins to follow.
    for (QObject* target :
         std::initializer_list<QObject*>{btnAVMode, btnMsg, btnLock, btnPhone, stbConnected, stbPhone,
                                         stbLock, tabChat, TrayIcon, trayIconPhone})
        FollowImageIndex(target, &MainImage);
    // Replaces the text-only style from AddButton for the command buttons. The colour editors and
    // the confirm button are left out and keep showing text alone.
    for (QToolButton* button : {btnLogin, btnLogout, btnRefresh, btnBack, btnNext, btnAVMode, btnPrint1,
                                btnPrint2, btnMsg, btnLock, btnPhone, btnIDCard})
        button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
}

// No session counts as unlocked. Calling this again while locked gives the full time back: with
// PID_LOCK_MAXTIME at 300 both the counter and the pane return to 300, and starting a running
// QTimer restarts its second.
void TfrmMain::UpdateLockStatus() {
    const TQKClientCmd* session = services->ClientCmd();
    const bool locked = session && session->PidLock;
    const int image = locked ? ImageIndex::Locked : ImageIndex::Unlocked;
    lockSecondsLeft = locked ? Setting.PID_LOCK_MAXTIME : 0;
    stbLock->setText(locked ? QString::number(Setting.PID_LOCK_MAXTIME) : QStringLiteral("000"));
    stbLock->setProperty("imageIndex", image);
    btnLock->setProperty("imageIndex", image);
    if (locked)
        TimerLock->start();
    else
        TimerLock->stop();
}

void TfrmMain::FormCreate() {
    // The cast yields null when the field is some other kind of widget, and the date is then left
    // alone.
    if (auto* plain = qobject_cast<QDateEdit*>(Calendar)) plain->setDate(QDate::currentDate());
    services->PendingCommand.clear();
    // The session log opens first, so what loading the settings has to say reaches it.
    EnsureClientSubfolder("log");
    MainLog = new TLog(ClientPath("log/" + QDateTime::currentDateTime().toString("yyyyMMddHHmmss") + ".txt"));
    // Everything below that reads Setting, from the update address to the tool bar colours, relies
    // on this having run.
    LoadSettings("QKClient.ini", MainLog);
    // Paired with FreeAirlineWebs in the destructor, and needed before ConnectAirlineWebs below.
    CreateAirlineWebs();
    LoadKeyMap("keymap.ini");

    autoUpgraderPro1 = new TUpdateChecker(this);
    autoUpgraderPro1->setObjectName("autoUpgraderPro1");
    // The scheme is derived from the port alone: 443 and 8443 give https, while a port such as
    // 8080 gives http. A TLS server on another port would need to be added here.
    const bool tls = Setting.DEFAULT_PORT == 443 || Setting.DEFAULT_PORT == 8443;
    QUrl info;
    info.setScheme(tls ? "https" : "http");
    info.setHost(QString::fromLatin1(Setting.DEFAULT_HOST));
    info.setPort(Setting.DEFAULT_PORT);
    info.setPath("/qkair/update/upgrade.inf");
    autoUpgraderPro1->SetInfoFileUrl(info);
    autoUpgraderPro1->SetCaFile(Setting.TLS_CA_FILE);
    connect(autoUpgraderPro1, &TUpdateChecker::NewerVersionAvailable, this,
            [this](const QByteArray& version) {
                // The answer can arrive after FormClose has ended the log, hence the test.
                if (MainLog) MainLog->WriteLine("new client version available: " + version);
                auto* box = new QMessageBox(
                    QMessageBox::Information, Text("提示"),
                    Text("服务器上有新版本 ") + QString::fromLatin1(version) + Text("，请联系管理员升级。"),
                    QMessageBox::Ok, this);
                box->setAttribute(Qt::WA_DeleteOnClose);
                // open() returns at once, so the notice does not hold up the code that delivered
                // the signal; the box frees itself when closed.
                box->open();
            });
    // A zero delay puts the check off until the event loop runs, after the constructor has
    // finished. With the checker as context, the call is dropped if the checker is gone by then.
    QTimer::singleShot(0, autoUpgraderPro1, &TUpdateChecker::Check);

    services->InsertMode = 1;
    setWindowTitle(QString::fromLatin1(kProductName) + " " + QString::fromLatin1(kClientVersion));

    webTabs = new TWebTabs(*this, *services, *this,
                           TWebTabPages{pgcMain, tabAir, tabMain, tabBooking, tabRemitter, tabDelivery,
                                        tabDiffer, tabB2C, tabCar, tabTravel, tabTemp, tabUserInfo},
                           *MemoAir);
    webTabs->setObjectName("WebTabs");
    // The session is looked up for each command and not captured, because a sign-in makes a new
    // one. Without a session the command is dropped.
    webTabs->ExecCommand = [this](const QByteArray& command) {
        if (TQKClientCmd* session = services->ClientCmd()) session->ExecCommand(command);
    };
    webTabs->CreateBrowsers();
    ConnectAirlineWebs(*this, pgcMain, tabTemp, *services, *webTabs);
    // Connected only after webTabs exists, since pgcMainChange and pgcMainDblClick use it without
    // a test. The tabs added in BuildPages therefore cause no call.
    connect(pgcMain, &QTabWidget::currentChanged, this, &TfrmMain::pgcMainChange);
    connect(pgcMain, &QTabWidget::tabBarDoubleClicked, this, &TfrmMain::pgcMainDblClick);
    connect(TimerPageInit, &QTimer::timeout, this, &TfrmMain::TimerPageInitTimer);
    ShowSettingsOnToolbar();
}

// Also serves to refresh the display when the settings change later. It overwrites what the
// editors show and turns them off again, so an unconfirmed choice in them is lost.
void TfrmMain::ShowSettingsOnToolbar() {
    MemoAir->ApplyTermSettings();

    btnAVMode->setProperty("imageIndex", ImageIndex::AvModeFirst + Setting.ENCODE);
    // Mode 0 shows as plain "AV", mode 2 as "AV2".
    btnAVMode->setText(Setting.ENCODE == 0 ? QString("AV") : QString("AV%1").arg(Setting.ENCODE));
    const auto& styles = Setting.TermStyles;
    spFontSize->setValue(styles[ConsoleStyle::Command].FontSize);
    edFont->setCurrentFont(QFont(GbkToQString(styles[ConsoleStyle::Command].FontName)));
    // A face the desk lacks shows as its substitute: that is no choice of the agent's.
    shownFontFace = edFont->currentFont().family();
    // Read back from the spin box and not from the settings, so a size clamped to the range is not
    // taken for a change by the agent.
    shownFontSize = spFontSize->value();
    ShowColor(edBackColor, Setting.BACKGROUND);
    ShowColor(edCmdColor, styles[ConsoleStyle::Command].Color);
    ShowColor(edResultColor, styles[ConsoleStyle::Reply].Color);
    ShowColor(edSystemInfoColor, styles[ConsoleStyle::Highlight].Color);
    ShowColor(edJump1Color, styles[ConsoleStyle::Jump].Color);
    // The editor names do not match the style names one to one: the second link colour edits the
    // Hint style, and the system information colour above edits Highlight.
    ShowColor(edJump2Color, styles[ConsoleStyle::Hint].Color);
    // Editing the display starts from the console itself; the editors stay off until then.
    for (QWidget* w :
         std::initializer_list<QWidget*>{spFontSize, edBackColor, edCmdColor, edResultColor,
                                         edSystemInfoColor, edJump1Color, edJump2Color, btnColorOK})
        w->setEnabled(false);
}

void TfrmMain::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // Again once the window manager has framed the window, whose frame then counts too.
    KeepOnScreen(this);
    QTimer::singleShot(0, this, [this] { KeepOnScreen(this); });
    if (!shownOnce) {
        // Set before the call, so a show event that arrives while FormShow is still running does
        // not start it a second time.
        shownOnce = true;
        FormShow();
    }
}

// Runs at the first showing and not in the constructor. The phone is made whether or not the
// automatic sign-in succeeds, as no result is checked in between.
void TfrmMain::FormShow() {
    AutoSignIn();
    CreatePhone();
}

void TfrmMain::pgcMainChange() {
    webTabs->PageChanged();
}

void TfrmMain::pgcMainDblClick() {
    webTabs->PageDoubleClicked();
}

void TfrmMain::TimerPageInitTimer() {
    webTabs->PageInitTimer();
    // The timer repeats by nature, and stopping it makes each start good for one run. The stop
    // comes last, so a start made inside PageInitTimer is cancelled as well.
    TimerPageInit->stop();
}

// A missing phone counts as signed out. Only the signed-in seat keeps the window open, and the
// caller has to drop the close when this answers false.
bool TfrmMain::FormCloseQuery() {
    if (Phone() && Phone()->Logined) {
        // The dial pad stays in sight: its seat is what the agent has to sign out first.
        ShowMessageBox(this, QMessageBox::Critical, Text("警告"),
                       Text("您的坐席已经登陆，退出后将不能接听电话!\n请先点击座席退出座席"));
        return false;
    }
    return true;
}

// False means the session is idle or absent and the caller should go on now. True means the caller
// must stop, because the action has been or already was queued. The action is a plain function
// pointer, so it can capture nothing and gets the window as its argument.
bool TfrmMain::RetryWhenIdle(bool TfrmMain::*pending, void (*action)(TfrmMain&)) {
    TQKClientCmd* session = services->ClientCmd();
    if (!session || !session->IsBusy()) return false;
    if (!(this->*pending)) {
        this->*pending = true;
        // The window may be destroyed before the session falls idle; the QPointer is then null and
        // nothing runs.
        session->RunWhenIdle([self = QPointer<TfrmMain>(this), pending, action] {
            if (!self) return;
            // Reset before the action, so that the action can itself be deferred again if the
            // session has become busy once more.
            self->*pending = false;
            action(*self);
        });
    }
    return true;
}

// The busy test comes first, because FormClose signs the session out while a relay may still be
// using it. The retry calls close() and so passes through all the checks again, including the
// question about the seat.
void TfrmMain::closeEvent(QCloseEvent* event) {
    if (RetryWhenIdle(&TfrmMain::closeDeferred, [](TfrmMain& window) { window.close(); })) {
        event->ignore();
        return;
    }
    if (!FormCloseQuery()) {
        event->ignore();
        return;
    }
    FormClose();
    event->accept();
}

// Reached from closeEvent and from the destructor; the flag makes the second call do nothing. The
// log is deleted last because saving the settings and reporting a failure both use it.
void TfrmMain::FormClose() {
    if (closed) return;
    closed = true;
    if (services->ClientCmd()) actLogoutExecute();
    // A failed save is logged and shown but does not stop the close. It must not escape either,
    // since an exception leaving the destructor would end the program.
    try {
        SaveSettings("QKClient.ini", MainLog);
    } catch (const TIniWriteError& e) {
        if (MainLog) MainLog->WriteLine(e.what());
        ShowMessageBox(this, QMessageBox::Critical, Text("错误"), QString::fromLocal8Bit(e.what()));
    }
    delete MainLog;
    // Handlers that can still run, such as the update notice, test this pointer before writing.
    MainLog = nullptr;
}

bool TfrmMain::eventFilter(QObject* watched, QEvent* event) {
    if (watched == toolbarMain && event->type() == QEvent::MouseButtonDblClick) {
        toolbarMainDblClick();
        return true;
    }
    if (watched == ImageLogin && event->type() == QEvent::MouseButtonRelease) {
        // Going through the button keeps one path for signing in, and click() does nothing while
        // the button is disabled. Returning true ends the event here, so the label does not handle
        // it too.
        btnLogin->click();
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}
