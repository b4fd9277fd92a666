/*
 * Runs the client's main window against a scripted local HTTP server and checks what signing in
 * and out does to the desk, to the requests sent and to the companion hooks. A test writes its
 * settings before Start, which brings up the windows, and replaces the hooks in Desk()->Companions
 * afterwards, because they belong to the main window. Results are then read from the server's
 * request list, the recorded message boxes and the client folder. The server outlives a restart of
 * the client within a test, so such tests destroy the windows after a pass and measure new
 * requests from a mark.
 */
#include "app/ClientServices.h"
#include "console/base/Cipher.h"
#include "console/session/CheckCodePrompt.h"
#include "console/settings/GlobalSetting.h"
#include "console/terminal/QKClientCmd.h"
#include "console/ui/browser/Browser.h"
#include "console/ui/console/ConsoleEdit.h"
#include "console/ui/console/ConsoleInput.h"
#include "console/ui/console/TrayIcon.h"
#include "support/gui/Desk.h"
#include "support/gui/DeskParts.h"
#include "support/gui/SignInFixture.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QLabel>
#include <QScreen>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <algorithm>

namespace {

// Names come in tab order, so a comparison checks the order as well as the set. isTabVisible reads
// the tab's own flag, not whether the page is on screen.
QStringList VisibleTabs() {
    QStringList names;
    for (int i = 0; i < DeskPart<QTabWidget>("pgcMain")->count(); ++i)
        if (DeskPart<QTabWidget>("pgcMain")->isTabVisible(i))
            names << DeskPart<QTabWidget>("pgcMain")->widget(i)->objectName();
    return names;
}

// Entries come in list order; for "agent" that is the random choice followed by two offices, three
// in all.
QStringList OfficeItems() {
    QStringList items;
    for (int i = 0; i < DeskPart<QComboBox>("cbOffice")->count(); ++i)
        items << DeskPart<QComboBox>("cbOffice")->itemText(i);
    return items;
}

// Looks at ten browsers by name. The same list stands in the test that signs in twice, so a new
// browser has to be added in both places.
bool AllBrowsersEmpty() {
    for (TBrowser* browser :
         {Services().BrowserMain.get(), Services().BrowserBooking.get(), Services().BrowserRemitter.get(),
          Services().BrowserDelivery.get(), Services().BrowserDiffer.get(), Services().BrowserCar.get(),
          Services().BrowserB2C.get(), Services().BrowserTravel.get(), Services().BrowserTemp.get(),
          Services().BrowserUserInfo.get()})
        if (!browser->URL.isEmpty()) return false;
    return true;
}

// Lets the event loop run for a while (page loads happen in the browser engine's own time).
void WaitForEvents(int ms) {
    QEventLoop loop;
    // The timer can fire only once the loop below runs, so the quit cannot come too early and
    // leave exec waiting.
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

class SignInTest : public SignInFixture {};

}  // namespace

// Follows one complete sign-in of "agent" and compares the desk with the texts, offices and news
// the server sent.
TEST_F(SignInTest, TheLoginDialogOpensTheDeskWithTheReplysTextsOfficesAndNews) {
    Start();
    QList<QPair<QString, QString>> balloons;
    // Connected after Start, when the icon exists, and before the sign-in, during which the
    // balloon appears.
    QObject::connect(DeskPart<TTrayIcon>("TrayIcon"), &TTrayIcon::BalloonShown,
                     [&balloons](const QString& title, const QString& text) {
                         balloons.append({title, text});
                     });
    // The dialog runs modally, as the agent meets it.
    QTimer::singleShot(0, [this] { SignInThroughDialog("agent"); });
    // Blocks in the dialog's own event loop. The zero timer queued above fires inside that loop
    // and completes the dialog; queued after this call it would never get the chance.
    Desk()->actLoginExecute();

    // Asserted, not just expected: without a session the checks that follow would say nothing
    // useful.
    ASSERT_NE(Services().ClientCmd(), nullptr);
    EXPECT_TRUE(Desk()->SignedIn());
    EXPECT_FALSE(frmLogin->isVisible());
    // Server texts arrive as plain text, mark-up and all.
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes[0].Caption, Utf8("消息"));
    EXPECT_EQ(boxes[0].Icon, QMessageBox::Information);
    EXPECT_EQ(boxes[0].Text, Utf8("请<b>注意</b>：今日盘点"));
    // Before a sign-in the caption is just the program's name and version; the server's name for
    // the centre now stands in front.
    EXPECT_EQ(Desk()->windowTitle(), Utf8("测试票务中心 --Tarnwick1.0.1.33--"));
    ASSERT_EQ(balloons.size(), 1);
    EXPECT_EQ(balloons[0].first, Utf8("公告"));
    EXPECT_EQ(balloons[0].second, Utf8("测试公告：<i>系统维护</i>"));

    EXPECT_TRUE(DeskPart<QTabWidget>("pgcMain")->isVisible());
    EXPECT_FALSE(DeskPart<QWidget>("PanelLogin")->isVisible());
    EXPECT_EQ(OfficeItems(), (QStringList{Utf8("随机"), "BJS001", "SHA002"}));
    EXPECT_TRUE(DeskPart<QComboBox>("cbOffice")->isEnabled());
    EXPECT_EQ(DeskPart<QLabel>("stbConnected")->text(), "Connected");
    // The picture number is kept as a property of the label: 1 while connected, 0 after a
    // sign-out.
    EXPECT_EQ(DeskPart<QLabel>("stbConnected")->property("imageIndex").toInt(), 1);
    EXPECT_EQ(DeskPart<QLabel>("stbPhone")->property("imageIndex").toInt(), 26);
    EXPECT_EQ(DeskPart<QTabWidget>("pgcMain")->currentWidget(), DeskPart<QWidget>("tabAir"));
    // Asks the window for its own focus child, which Qt remembers even when the window is not the
    // active one on the test display.
    EXPECT_EQ(Desk()->focusWidget(), DeskPart<TConsoleEdit>("MemoAir"));
    EXPECT_FALSE(DeskPart<TConsoleEdit>("MemoAir")->IsReadOnly());
    for (TTrayIcon* icon : {DeskPart<TTrayIcon>("TrayIcon"), DeskPart<TTrayIcon>("TrayIconChat"),
                            DeskPart<TTrayIcon>("trayIconPhone")})
        EXPECT_EQ(icon->HideOnMinimize, Setting.HIDE_ON_MINIMIZE);
    // The frame, borders included, must fill the screen's work area exactly.
    EXPECT_EQ(Desk()->frameGeometry(), Desk()->screen()->availableGeometry());

    // Exact counts, so a request repeated during the sign-in fails the test as surely as a missing
    // one.
    EXPECT_EQ(RequestsTo("act=login").size(), 1);
    EXPECT_EQ(RequestsTo("act=getpidoffice").size(), 1);
    EXPECT_EQ(RequestsTo("news.php").size(), 1);

    // The console reaches the session: the login's notice link opens its server page in the temporary tab.
    uint64_t notice = 0;
    // A LinkTag of 0 means the item has no link, so the loop ends at the first item that has one,
    // or at the end with notice still 0.
    for (int i = 0; i < DeskPart<TConsoleEdit>("MemoAir")->ItemCount() && !notice; ++i)
        notice = DeskPart<TConsoleEdit>("MemoAir")->Item(i).LinkTag;
    ASSERT_NE(notice, 0u);
    DeskPart<TConsoleInput>("ConsoleInput")->MemoAirJump(notice, 4);
    EXPECT_EQ(DeskPart<QTabWidget>("pgcMain")->currentWidget(), DeskPart<QWidget>("tabTemp"));
    // Read without running the event loop, so URL has to be set when the navigation is asked for,
    // not when the page has loaded.
    EXPECT_EQ(Services().BrowserTemp->URL,
              "http://localhost:" + QByteArray::number(testbed.Port()) + "/qkair/index.php?ctl=admin");
}

// One window serves four users in turn, so the test also shows that no tab carries over: "agent"
// shows all twelve, and "notabs" right after must be back to two.
TEST_F(SignInTest, TheReplysPageTagsDecideWhichTabsShow) {
    // The two tabs expected for every user here, whatever the reply's tags say.
    const QStringList always = {"tabTemp", "tabUserInfo"};
    const struct {
        const char* User;
        QStringList Visible;
        // The current page need not be a visible tab: for "notabs" and "booking" it is tabMain,
        // although that tab is hidden.
        const char* Current;
    } cases[] = {
        {"agent",
         {"tabAir", "tabMain", "tabBooking", "tabRemitter", "tabDelivery", "tabDiffer", "tabB2C", "tabCar",
          "tabTravel", "tabChat", "tabTemp", "tabUserInfo"},
         "tabAir"},
        {"notabs", always, "tabMain"},
        // Only "true" in any case shows a tab; "false", "yes" and a missing tag hide it.
        {"mixed", {"tabMain", "tabChat", "tabTemp", "tabUserInfo"}, "tabMain"},
        {"booking", {"tabBooking", "tabTemp", "tabUserInfo"}, "tabMain"},
    };
    Start();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.User);
        SignInThroughDialog(c.User);
        ASSERT_TRUE(Desk()->SignedIn());
        EXPECT_EQ(VisibleTabs(), c.Visible);
        EXPECT_EQ(DeskPart<QTabWidget>("pgcMain")->currentWidget()->objectName(), c.Current);
        // Laying out the tabs loads no page: a tab loads when the agent first shows it.
        EXPECT_TRUE(Services().BrowserBooking->URL.isEmpty());
        // Needed before the next user: a sign-in on a desk that is already signed in does nothing,
        // so the tabs of this user would stay.
        Desk()->actLogoutExecute();
    }
}

// Compares one table of controls with the desk at three moments: at start, after sign-in and after
// sign-out.
TEST_F(SignInTest, EnableStatesFollowTheSessionAndThePopUpMenuKeepsItsStateAtSignOut) {
    struct TState {
        const char* Name;
        bool SignedIn;
        bool SignedOut;
    };
    // SignedOut is the expected state both at start and after a sign-out. For the pmenu rows that
    // column is not read: the start loop skips them and the last loop uses SignedIn. menuDel stays
    // off and menuParameter stays on throughout.
    const TState states[] = {
        {"menuLogin", false, true},         {"btnLogin", false, true},
        {"menuLogout", true, false},        {"btnLogout", true, false},
        {"menuMsg", true, false},           {"menuPrint1", true, false},
        {"menuPrint2", true, false},        {"menuPrint3", true, false},
        {"menuPrint4", true, false},        {"menuClear", true, false},
        {"menuUndo", true, false},          {"menuRedo", true, false},
        {"menuCut", true, false},           {"menuCopy", true, false},
        {"menuPaste", true, false},         {"menuSelectAll", true, false},
        {"menuDel", false, false},          {"menuParameter", true, true},
        {"menuKey", true, false},           {"menuUpdate", true, false},
        {"menuLog", true, false},           {"menuShowSystemMsg", true, false},
        {"btnBack", true, false},           {"btnNext", true, false},
        {"btnAVMode", true, false},         {"btnPrint1", true, false},
        {"btnPrint2", true, false},         {"btnMsg", true, false},
        {"btnLock", true, false},           {"edBackColor", true, false},
        {"spFontSize", true, false},        {"edFont", true, false},
        {"edCmdColor", true, false},        {"edResultColor", true, false},
        {"edSystemInfoColor", true, false}, {"edJump1Color", true, false},
        {"edJump2Color", true, false},      {"pmenuClear", true, true},
        {"pmenuUndo", true, true},          {"pmenuRedo", true, true},
        {"pmenuSelectAll", true, true},     {"pmenuCut", false, false},
        {"pmenuCopy", false, false},        {"pmenuPaste", false, false},
        {"pmenuDel", false, false},
    };
    // A name may belong to an action or to a widget, so both are tried, actions first. An unknown
    // name gives nullopt, which equals neither true nor false, so a misspelt row fails instead of
    // passing as disabled.
    auto enabled = [](const char* name) -> std::optional<bool> {
        if (auto* action = Desk()->findChild<QAction*>(name)) return action->isEnabled();
        if (auto* widget = Desk()->findChild<QWidget*>(name)) return widget->isEnabled();
        return std::nullopt;
    };
    Start();
    // The pop-up menu starts as the form made it; everything else starts as after a sign-out.
    for (const TState& s : states) {
        if (QByteArray(s.Name).startsWith("pmenu")) continue;
        EXPECT_EQ(enabled(s.Name), s.SignedOut) << s.Name << " at start";
    }
    // The colour button waits for a colour edit; sign-in leaves it as it is.
    DeskPart<QToolButton>("btnColorOK")->setEnabled(true);

    SignInThroughDialog("agent");
    ASSERT_TRUE(Desk()->SignedIn());
    for (const TState& s : states) EXPECT_EQ(enabled(s.Name), s.SignedIn) << s.Name << " after sign-in";
    // Still on from the call by hand above, which shows that sign-in leaves the button alone. The
    // check after the sign-out shows that sign-out switches it off.
    EXPECT_TRUE(DeskPart<QToolButton>("btnColorOK")->isEnabled());

    Desk()->actLogoutExecute();
    for (const TState& s : states) {
        // Pop-up entries must keep their signed-in state: pmenuClear stays enabled, while
        // menuClear of the main menu goes from enabled to disabled.
        const bool popUp = QByteArray(s.Name).startsWith("pmenu");
        EXPECT_EQ(enabled(s.Name), popUp ? s.SignedIn : s.SignedOut) << s.Name << " after sign-out";
    }
    EXPECT_FALSE(DeskPart<QToolButton>("btnColorOK")->isEnabled());
}

// Signs out with a lock held, a page loaded, a caller-ID box chosen and the reconnect timer
// running, and records the order in which these are wound up.
TEST_F(SignInTest, SignOutUnlocksFirstThenClearsTheDeskAndStopsTheCompanions) {
    // Method 1 selects the caller-ID box, and the port value 3 is the line later passed to
    // CloseCallerIdBox, hence "box 3" among the steps.
    WriteSettings({}, "[CALLER]\r\nCALLER_METHOD=1\r\nCALLER_LAIDIANTONGPORT=3\r\n");
    Start();
    QStringList steps;
    // Adds the suffix at the time of the call. A hook that ran before the unlock request would
    // leave a bare name such as "listeners", and the final comparison would fail.
    auto step = [this, &steps](const QString& name) {
        // Each step notes whether the unlock had reached the server by then.
        steps << name + (RequestsTo("act=lock").isEmpty() ? "" : " after unlock");
    };
    // The browsers are emptied before the messaging client goes.
    Desk()->Companions.LogoutMessaging = [&] { step(AllBrowsersEmpty() ? "messaging" : "messaging early"); };
    // Expected even though the box is the method in use here: sign-out stops the listeners
    // whichever source was chosen.
    Desk()->Companions.StopCallerIdListeners = [&] { step("listeners"); };
    Desk()->Companions.CloseCallerIdBox = [&](int line) {
        step(QString("box %1%2")
                 .arg(line)
                 .arg(QFile::exists(folder.File("toolbar.ini")) ? " after layout" : ""));
    };
    SignInThroughDialog("agent");
    ASSERT_TRUE(Desk()->SignedIn());
    // The lock is set directly in the session, not asked of the server, so the one act=lock
    // request found later can only be the unlock from the sign-out.
    Services().ClientCmd()->PidLock = 1;
    Services().ClientCmd()->PidLockId = 42;
    // Started by hand, so that finding it inactive at the end shows that sign-out stopped it.
    DeskPart<QTimer>("TimerMsgReconnect")->start();
    // Without a loaded page AllBrowsersEmpty would be true from the start, and the "messaging
    // early" case could not show up.
    ASSERT_FALSE(Services().BrowserMain->URL.isEmpty());

    Desk()->actLogoutExecute();

    const QList<TTestbedRequest> unlock = RequestsTo("act=lock");
    ASSERT_EQ(unlock.size(), 1);
    EXPECT_EQ(unlock[0].Method, "POST");
    // The pid is the PidLockId set above. The unlock has to go out while the session object still
    // exists, because that object holds the id.
    EXPECT_EQ(unlock[0].Form, (TBytePairs{{"cmd", "UNLOCK"}, {"pid", "42"}}));
    EXPECT_TRUE(unlock[0].AuthOk);
    // The list fixes both the order of the hooks and that each ran exactly once.
    EXPECT_EQ(steps, (QStringList{"messaging after unlock", "listeners after unlock",
                                  "box 3 after layout after unlock"}));
    EXPECT_EQ(Services().ClientCmd(), nullptr);
    EXPECT_FALSE(Desk()->SignedIn());
    EXPECT_FALSE(DeskPart<QTabWidget>("pgcMain")->isVisible());
    EXPECT_TRUE(DeskPart<QWidget>("PanelLogin")->isVisible());
    EXPECT_EQ(DeskPart<QComboBox>("cbOffice")->count(), 0);
    EXPECT_FALSE(DeskPart<QComboBox>("cbOffice")->isEnabled());
    EXPECT_EQ(DeskPart<TConsoleEdit>("MemoAir")->ItemCount(), 0);
    EXPECT_EQ(DeskPart<QLabel>("stbConnected")->text(), "Disconnect");
    EXPECT_EQ(DeskPart<QLabel>("stbConnected")->property("imageIndex").toInt(), 0);
    EXPECT_FALSE(DeskPart<QTimer>("TimerMsgReconnect")->isActive());
    // Other boxes are allowed, since the sign-in of "agent" shows a notice of its own; just the
    // error caption is ruled out.
    for (const TShownBox& box : boxes) EXPECT_NE(box.Caption, Utf8("错误")) << box.Text.toStdString();
}

// Checks both directions of toolbar.ini: applied at sign-in, written back at sign-out.
TEST_F(SignInTest, TheToolBarLayoutComesBackAtSignInAndIsKeptAtSignOut) {
    // Item1 has no Visible key and must come out visible, while Item2 is hidden by Visible2=0. The
    // saved text further down spells out both.
    folder.Write("toolbar.ini",
                 "[toolbarMain]\r\nCount=2\r\nItem1=btnLock\r\nItem2=btnAVMode\r\nVisible2=0\r\n");
    Start();
    // The toolbar wraps its buttons in actions, so the object name has to be read from the widget
    // behind the action.
    auto name = [](QAction* action) {
        return DeskPart<QToolBar>("toolbarMain")->widgetForAction(action)->objectName();
    };
    // The file already exists here, yet the default order still stands: the layout is applied by
    // the sign-in, not at start.
    EXPECT_EQ(name(DeskPart<QToolBar>("toolbarMain")->actions().first()), "btnLogin");

    SignInThroughDialog("agent");
    // actions() also lists hidden entries, so btnAVMode keeps index 1 although it is not shown.
    const QList<QAction*> actions = DeskPart<QToolBar>("toolbarMain")->actions();
    EXPECT_EQ(name(actions[0]), "btnLock");
    EXPECT_EQ(name(actions[1]), "btnAVMode");
    EXPECT_FALSE(actions[1]->isVisible());
    // Buttons the file does not mention follow the ones it does, which moves btnLogin from first
    // to third place.
    EXPECT_EQ(name(actions[2]), "btnLogin");

    // Emptied so that whatever is read back below must have been written by the sign-out and
    // cannot be left over from the setup.
    folder.Write("toolbar.ini", {});
    Desk()->actLogoutExecute();
    const QByteArray saved = folder.Read("toolbar.ini");
    EXPECT_TRUE(saved.contains("Item1=btnLock\r\nVisible1=1\r\nItem2=btnAVMode\r\nVisible2=0\r\n"))
        << saved.constData();
}

// The counterpart to the unlock test: with no lock set, sign-out must not contact the server.
TEST_F(SignInTest, AnUnlockedConsoleSignsOutWithoutAnyRequest) {
    Start();
    SignInThroughDialog("notabs");
    ASSERT_TRUE(Desk()->SignedIn());
    // Counts requests of every kind, not just unlocks, so any extra traffic during the sign-out
    // shows.
    const int before = testbed.Requests().size();
    Desk()->actLogoutExecute();
    EXPECT_EQ(testbed.Requests().size(), before);
    EXPECT_EQ(Services().ClientCmd(), nullptr);
}

// Closing the window takes the same way out as the sign-out command: the lock is released, the
// session freed and the toolbar layout saved before close returns.
TEST_F(SignInTest, ClosingTheWindowSignsOutLocally) {
    Start();
    SignInThroughDialog("agent");
    ASSERT_TRUE(Desk()->SignedIn());
    Services().ClientCmd()->PidLock = 1;
    Services().ClientCmd()->PidLockId = 7;
    EXPECT_TRUE(Desk()->close());
    EXPECT_EQ(Services().ClientCmd(), nullptr);
    ASSERT_EQ(RequestsTo("act=lock").size(), 1);
    EXPECT_TRUE(QFile::exists(folder.File("toolbar.ini")));
}

// While RelayCommand waits for a check code, the session's own method is still on the call stack,
// so freeing the session then would pull the object from under it. The sign-out must therefore
// wait until the call has returned.
TEST_F(SignInTest, SignOutDuringACheckCodeWaitComesOnceTheRelayHasReturned) {
    // The script runs in two steps: memberinfo answers that a code is needed, and the checkcode
    // request that follows answers "DONE", which becomes the relay's result.
    testbed.AddReply(ScriptedReply("qkair/index.php?ctl=client&act=memberinfo", "NEEDCODE:42:code.png"));
    testbed.AddReply(ScriptedReply("qkair/index.php?ctl=client&act=checkcode", "DONE"));
    Start();
    SignInThroughDialog("agent");
    ASSERT_TRUE(Desk()->SignedIn());
    // Kept to prove below that the same session object survived the relay, not a replacement.
    TQKClientCmd* session = Services().ClientCmd();

    // The agent signs out (twice) while the check-code window waits.
    struct TSigningOutPrompt : ICheckCodePrompt {
        // Called from inside RelayCommand. Signing out twice here checks that a repeated request
        // while one is pending does no harm.
        bool AskCheckCode(const QString&, QByteArray& code) override {
            Desk()->actLogoutExecute();
            Desk()->actLogoutExecute();
            // Stored, not checked on the spot, so that the relay can run to its end and the test
            // can judge afterwards.
            SignedInMeanwhile = Desk()->SignedIn() && Services().ClientCmd();
            code = "7K3P";
            return true;
        }
        bool SignedInMeanwhile = false;
    } prompt;
    // The session gets the address of a local object, which stays valid because the session is
    // gone before this scope ends.
    session->CheckCodePrompt = &prompt;
    QByteArray reply;
    // Runs the whole exchange, including the prompt and the second request, before it returns.
    session->RelayCommand("ID:1001", 6, 1, reply);
    EXPECT_TRUE(prompt.SignedInMeanwhile);
    EXPECT_EQ(reply, "DONE");
    // Still signed in at this point: the postponed sign-out waits for the event loop, which runs
    // on the next line.
    EXPECT_EQ(Services().ClientCmd(), session);

    QCoreApplication::processEvents();
    EXPECT_EQ(Services().ClientCmd(), nullptr);
    EXPECT_FALSE(Desk()->SignedIn());
    EXPECT_TRUE(DeskPart<QWidget>("PanelLogin")->isVisible());
}

// Starts the client once per engine and checks when the main page is requested and that it carries
// the session cookie.
TEST_F(SignInTest, TheMainPageOpensWithTheSessionCookie) {
    const struct {
        const char* Engine;
        bool NavigatesNow;
    } cases[] = {{"IE", true}, {"firefox", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Engine);
        WriteSettings("EMBED_BROWSER=" + QByteArray(c.Engine) + "\r\n");
        // The server keeps the requests of the previous engine's pass, so this mark separates them
        // from the ones made now.
        const qsizetype earlier = testbed.Requests().size();
        Start();
        SignInThroughDialog("agent");
        ASSERT_TRUE(Desk()->SignedIn());
        const QByteArray mainPage =
            "http://localhost:" + QByteArray::number(testbed.Port()) + "/" + Setting.URL_MAIN;
        // The Mozilla engine gets its first page from the timer a second later.
        EXPECT_EQ(Services().BrowserMain->URL, c.NavigatesNow ? mainPage : QByteArray());
        EXPECT_EQ(DeskPart<QTimer>("TimerPageInit")->isActive(), !c.NavigatesNow);
        // The console is the active page, so no tab browser is.
        EXPECT_EQ(Services().ActiveBrowser, nullptr);

        // Only the main tab's page is asked for, and it carries the session of the sign-in.
        const QByteArray cookie = "PHPSESSID=" + Services().ClientCmd()->SessionId;
        QList<TTestbedRequest> pages;
        // Up to 600 turns of 50 ms, so at most about 30 seconds, ending as soon as a page request
        // is seen.
        for (int i = 0; i < 600 && pages.isEmpty(); ++i) {
            WaitForEvents(50);
            // Rebuilt from the mark on each turn, because the filter below removes entries from
            // the copy.
            pages = testbed.Requests().mid(earlier);
            pages.erase(std::remove_if(pages.begin(), pages.end(),
                                       [](const TTestbedRequest& r) {
                                           // Keeps GET requests for index.php?ctl= pages, without
                                           // the office look-up of the sign-in. A news.php request
                                           // drops out because its target lacks that text.
                                           return r.Method != "GET" || !r.Target.contains("index.php?ctl=") ||
                                                  r.Target.contains("act=getpidoffice");
                                       }),
                        pages.end());
        }
        // Exactly one: a second tab loading its page by itself would add another entry.
        ASSERT_EQ(pages.size(), 1);
        EXPECT_EQ(pages[0].Target, "/" + Setting.URL_MAIN);
        EXPECT_TRUE(pages[0].Header("Cookie").contains(cookie)) << pages[0].Header("Cookie").constData();
        EXPECT_EQ(Services().BrowserMain->URL, mainPage);
        DestroyApplicationWindows(windows);
    }
}

// Records the hooks called during a sign-in for each caller-ID method, with both caller-ID sources
// made to fail.
TEST_F(SignInTest, CompanionsStartInOrderAndCallerIdFailuresAreReportedOnce) {
    // The warning names the port that was taken.
    const QString portTaken =
        Utf8("端口被占用，无法接收来电用户信息！(如果和其他程序冲突，可以先启动本软件)\n被占用的端口：7791");
    const QString boxFailed = Utf8("来电通初始化失败，请检查来电通是否接好");
    // Method 0 starts the listeners, 1 opens the box and 2 does neither, so 2 expects no warning.
    // AutoMessaging adds the "toggle" step and goes with a running reconnect timer.
    const struct {
        int Method;
        bool AutoMessaging;
        QStringList Steps;
        QString Warning;
    } cases[] = {
        {0, true, {"messaging", "payment", "toggle", "listeners"}, portTaken},
        {1, false, {"messaging", "payment", "box 9"}, boxFailed},
        {2, false, {"messaging", "payment"}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Method);
        WriteSettings({}, "[QKCHAT]\r\nQKCHAT_IS_AUTO_CONNECT=" + QByteArray(c.AutoMessaging ? "1" : "0") +
                              "\r\n[CALLER]\r\nCALLER_METHOD=" + QByteArray::number(c.Method) +
                              "\r\nCALLER_LAIDIANTONGPORT=9\r\n");
        Start();
        QStringList steps;
        Desk()->Companions.CreateMessaging = [&steps] { steps << "messaging"; };
        Desk()->Companions.CreatePaymentClient = [&steps] { steps << "payment"; };
        Desk()->Companions.ToggleMessaging = [&steps] { steps << "toggle"; };
        // failedPort is the way the hook reports the port it could not open: 7791 set here must
        // turn up in the warning text.
        Desk()->Companions.StartCallerIdListeners = [&steps](int& failedPort) {
            steps << "listeners";
            failedPort = 7791;
            return false;
        };
        Desk()->Companions.OpenCallerIdBox = [&steps](int line) {
            steps << QString("box %1").arg(line);
            return false;
        };
        // The list of boxes runs on across passes, so leftovers from the case before would be
        // counted here.
        boxes.clear();
        SignInThroughDialog("notabs");

        // A failing caller-ID source does not stop the sign-in.
        EXPECT_TRUE(Desk()->SignedIn());
        EXPECT_EQ(steps, c.Steps);
        EXPECT_EQ(DeskPart<QTimer>("TimerMsgReconnect")->isActive(), c.AutoMessaging);
        QStringList warnings;
        // Picks boxes by caption, because a sign-in may show boxes that have nothing to do with
        // caller ID.
        for (const TShownBox& box : boxes)
            if (box.Caption == Utf8("警告")) warnings << box.Text;
        // Compares whole lists, so a warning shown twice fails just like a missing one.
        EXPECT_EQ(warnings, c.Warning.isEmpty() ? QStringList() : QStringList{c.Warning});
        // The hooks hold a reference to this pass's steps, so the windows that own them must go
        // before steps leaves scope.
        DestroyApplicationWindows(windows);
    }
}

// Checks that a second sign-in starts afresh: new session, empty browsers, a new messaging client
// and an office list without leftovers.
TEST_F(SignInTest, SigningOutAndInAgainReloadsEachTabOnItsFirstShowingAndMakesFreshCompanions) {
    Start();
    int messagingClients = 0;
    Desk()->Companions.CreateMessaging = [&] { ++messagingClients; };
    SignInThroughDialog("agent");
    // A copy, because the session object it comes from is freed by the sign-out.
    const QByteArray firstSession = Services().ClientCmd()->SessionId;
    // Switching the page is what triggers the load; until then the booking browser has no URL.
    DeskPart<QTabWidget>("pgcMain")->setCurrentWidget(DeskPart<QWidget>("tabBooking"));
    EXPECT_EQ(Services().ActiveBrowser, Services().BrowserBooking.get());
    const QByteArray bookingPage = Services().BrowserBooking->URL;
    EXPECT_TRUE(bookingPage.endsWith(Setting.URL_BOOKING));

    Desk()->actLogoutExecute();
    for (TBrowser* browser :
         {Services().BrowserMain.get(), Services().BrowserBooking.get(), Services().BrowserRemitter.get(),
          Services().BrowserDelivery.get(), Services().BrowserDiffer.get(), Services().BrowserCar.get(),
          Services().BrowserB2C.get(), Services().BrowserTravel.get(), Services().BrowserTemp.get(),
          Services().BrowserUserInfo.get()})
        EXPECT_TRUE(browser->URL.isEmpty());

    SignInThroughDialog("agent");
    ASSERT_TRUE(Desk()->SignedIn());
    EXPECT_NE(Services().ClientCmd()->SessionId, firstSession);
    // The new sign-in alone must not bring the booking page back; it loads again when the tab is
    // next shown, two lines down.
    EXPECT_TRUE(Services().BrowserBooking->URL.isEmpty());
    DeskPart<QTabWidget>("pgcMain")->setCurrentWidget(DeskPart<QWidget>("tabBooking"));
    EXPECT_EQ(Services().BrowserBooking->URL, bookingPage);
    EXPECT_EQ(messagingClients, 2);
    // Still three entries after two sign-ins; a list that was added to instead of refilled would
    // be longer.
    EXPECT_EQ(OfficeItems().size(), 3);
    // The hook above ends with this test.
    DestroyApplicationWindows(windows);
}

// Start itself performs the sign-in when the settings ask for it, so the results can be checked as
// soon as it returns.
TEST_F(SignInTest, AutomaticSignInAtStart) {
    // Stored passwords are encrypted, so this has to match the key the client decrypts with;
    // otherwise the first case would be refused like the last.
    const QByteArray key = "SignInK";
    const struct {
        const char* Name;
        QByteArray Lines;
        bool SignedIn;
        // Differs from SignedIn in the refused case alone, where a session object exists but the
        // desk stays signed out.
        bool SessionKept;
        bool LoginSent;
    } cases[] = {
        {"signs in",
         "IS_AUTO_CONNECT=1\r\nDEFAULT_USER=agent\r\nDEFAULT_PASSWORD=" + DesEncryptHex("secret", key), true,
         true, true},
        {"without a user nothing starts", "IS_AUTO_CONNECT=1\r\nDEFAULT_USER=\r\n", false, false, false},
        {"switched off", "IS_AUTO_CONNECT=0\r\nDEFAULT_USER=agent\r\n", false, false, false},
        // A refused automatic sign-in keeps its session, signed out.
        {"refused",
         "IS_AUTO_CONNECT=1\r\nDEFAULT_USER=agent\r\nDEFAULT_PASSWORD=" + DesEncryptHex("wrong", key), false,
         true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        WriteSettings(c.Lines);
        boxes.clear();
        // The server's list covers earlier passes too, so just the difference is compared: 1 if a
        // login was sent, else 0.
        const int before = RequestsTo("act=login").size();
        Start();
        EXPECT_EQ(Desk()->SignedIn(), c.SignedIn);
        EXPECT_EQ(Services().ClientCmd() != nullptr, c.SessionKept);
        EXPECT_EQ(RequestsTo("act=login").size() - before, c.LoginSent ? 1 : 0);
        EXPECT_EQ(DeskPart<QWidget>("PanelLogin")->isVisible(), !c.SignedIn);
        EXPECT_EQ(DeskPart<QToolButton>("btnLogin")->isEnabled(), !c.SignedIn);
        // True for the refused case alone, which must show one error box and still let the agent
        // sign in by hand.
        if (c.SessionKept && !c.SignedIn) {
            ASSERT_EQ(boxes.size(), 1);
            EXPECT_EQ(boxes[0].Caption, Utf8("错误"));
            EXPECT_EQ(boxes[0].Icon, QMessageBox::Critical);
            EXPECT_EQ(boxes[0].Text, Utf8("用户名或密码错误！"));
            // The agent can still sign in through the dialog; the refused session is replaced.
            SignInThroughDialog("agent");
            EXPECT_TRUE(Desk()->SignedIn());
        }
        DestroyApplicationWindows(windows);
        // The session went with its owner, which the main window frees.
        EXPECT_EQ(Desk(), nullptr);
    }
}

// Covers three ways to sign in twice: the button during a running sign-in, the login command, and
// the dialog reached directly.
TEST_F(SignInTest, ASecondSignInDoesNothingAndTheButtonIsOffWhileOneRuns) {
    Start();
    // Starts as true, so the test also fails if the timer never fires during the wait.
    bool buttonDuringWait = true;
    // The first pass of the event loop comes inside the wait after the login.
    QTimer::singleShot(0, [&buttonDuringWait] { buttonDuringWait = frmLogin->btLogin->isEnabled(); });
    SignInThroughDialog("agent");
    ASSERT_TRUE(Desk()->SignedIn());
    EXPECT_FALSE(buttonDuringWait);
    EXPECT_TRUE(frmLogin->btLogin->isEnabled());

    TQKClientCmd* session = Services().ClientCmd();
    bool dialogShown = false;
    // Fires inside the dialog's own loop when one opens, else right below.
    QTimer::singleShot(0, [&dialogShown] {
        dialogShown = frmLogin->isVisible();
        if (dialogShown) frmLogin->reject();
    });
    // Returns at once when the desk is signed in. If a dialog did open, the timer above would
    // reject it, so the test could not hang.
    Desk()->actLoginExecute();
    // With no dialog loop to run it, the zero timer fires here, and it must run before dialogShown
    // is read.
    QCoreApplication::processEvents();
    EXPECT_FALSE(dialogShown);
    // The dialog reached some other way leaves the desk alone too.
    SignInThroughDialog("agent");
    EXPECT_EQ(Services().ClientCmd(), session);
    // One login request in total, although the dialog was completed twice and the command called
    // once more.
    EXPECT_EQ(RequestsTo("act=login").size(), 1);
}
