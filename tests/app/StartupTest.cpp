/*
 * Covers start-up and closing of the client without a sign-in: the windows made, their first look,
 * the files written and the cases where closing is refused. Each test works in a temporary client
 * folder and makes the windows itself, so that it can first prepare settings or the environment.
 * Message boxes go to a recorder that answers at once, and TearDown destroys the windows and puts
 * the earlier handler back.
 */
#include "app/AppWindows.h"
#include "app/ClientServices.h"
#include "app/Main.h"
#include "app/QKApplication.h"
#include "app/ScreenPlacement.h"
#include "console/base/Log.h"
#include "console/ui/console/MessageBoxes.h"
#include "phone/VoipPhone.h"
#include "print/ui/CarPrint.h"
#include "print/ui/DeliveryPrint.h"
#include "print/ui/VoucherPrint.h"
#include "print/ui/VoucherPrint2.h"
#include "support/TempFolder.h"
#include "support/gui/Desk.h"
#include "support/gui/DeskParts.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QScreen>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolButton>

namespace {

// Just the two texts are kept; the handler drops the parent, icon and buttons, which no test here
// looks at.
struct RecordedBox {
    QString Caption, Text;
};

class StartupTest : public ::testing::Test {
protected:
    // Answering Ok straight away keeps a box from waiting for a click that no one will make.
    void SetUp() override {
        previous = SetMessageBoxHandler([this](QWidget*, QMessageBox::Icon, const QString& caption,
                                               const QString& text, QMessageBox::StandardButtons) {
            boxes.append({caption, text});
            return QMessageBox::Ok;
        });
    }
    // The windows go first, so a box shown during their destruction still reaches the recorder.
    // The handler captures this fixture and must be replaced before the fixture is gone.
    void TearDown() override {
        DestroyApplicationWindows(windows);
        SetMessageBoxHandler(previous);
    }

    TTempClientFolder folder;
    // Stays empty in a test that makes no windows; TearDown passes it on all the same.
    QList<QWidget*> windows;
    QList<RecordedBox> boxes;
    TMessageBoxHandler previous;
};

}  // namespace

// The order is relied on by position: first() is the main window, windows[1] the phone and
// windows[5] the login window.
TEST_F(StartupTest, CreatesTheSixteenWindowsInOrderWithTheMainWindowFramed) {
    windows = CreateApplicationWindows();
    QStringList classes;
    for (QWidget* w : windows) classes << w->metaObject()->className();
    EXPECT_EQ(classes,
              (QStringList{"TfrmMain", "TfrmPhone", "TfrmAbout", "TfrmVoucher", "TfrmSysSetting", "TfrmLogin",
                           "TfrmKeySetting", "TfrmCarDelivery", "TfrmAddFriend", "TfrmFace", "TfrmSystemMsg",
                           "TfrmDelivery", "TfrmShowChkCode", "TfrmVoucher2", "TfrmPNRWin", "TfrmIDCard"}));
    ASSERT_EQ(Desk(), windows.first());
    EXPECT_EQ(Desk()->windowTitle(), "Tarnwick 1.0.1.33");
    EXPECT_EQ(windows[5]->windowTitle(), QString::fromUtf8("用户登录"));

    QStringList captions;
    for (int i = 0; i < DeskPart<QTabWidget>("pgcMain")->count(); ++i)
        captions << DeskPart<QTabWidget>("pgcMain")->tabText(i);
    EXPECT_EQ(captions,
              QString::fromUtf8("黑屏 菜单 订座 出票 配送 异地 B2C 租车 旅游 消息 临时 用户").split(' '));
    // Needed before the checks below, since a child of a window that is not shown never counts as
    // visible.
    Desk()->show();
    EXPECT_FALSE(DeskPart<QTabWidget>("pgcMain")->isVisible());
    EXPECT_TRUE(DeskPart<QWidget>("PanelLogin")->isVisible());
    EXPECT_TRUE(DeskPart<QToolButton>("btnLogin")->isEnabled());
    EXPECT_FALSE(DeskPart<QToolButton>("btnLogout")->isEnabled());
}

TEST_F(StartupTest, ThePrintWindowsMakeTheirControlsWhenFirstShown) {
    windows = CreateApplicationWindows();
    for (TPrintWindow* window : std::initializer_list<TPrintWindow*>{frmVoucher, frmDelivery, frmCarDelivery,
                                                                     frmVoucher2}) {
        SCOPED_TRACE(window->objectName().toStdString());
        // Made at start-up and never opened, a print window holds none of its controls.
        EXPECT_TRUE(window->findChildren<QWidget*>().isEmpty());
        window->show();
        // A lower bound, not an exact number, so adding a control to a form does not break the
        // test.
        EXPECT_GT(window->findChildren<QWidget*>().size(), 5);
        for (QWidget* child : window->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (!child->isWindow() && !child->isHidden()) EXPECT_TRUE(child->isVisible());
        window->hide();
    }
    // A look-up from a web page makes the controls it fills.
    DestroyApplicationWindows(windows);
    windows = CreateApplicationWindows();
    // The windows were just made again and frmDelivery has not been shown, so the control found
    // next must come from this call.
    frmDelivery->GetData("ID", "", true);
    EXPECT_NE(frmDelivery->Control("ed_id"), nullptr);
}

// On X11 the toolkit appends an explicitly set display name to every window title; the program sets none, so
// the display name keeps following the application's name.
TEST_F(StartupTest, CaptionsGetNothingAppended) {
    // The application object is shared by the tests of this process, so the name is put back at
    // the end.
    const QString name = QApplication::applicationName();
    TQKApplication::SetIdentity();
    EXPECT_EQ(QApplication::applicationName(), "Tarnwick");
    QApplication::setApplicationName("probe");
    // Qt falls back to the application name while no display name is set. Getting "probe" back
    // proves that SetIdentity set none.
    EXPECT_EQ(QGuiApplication::applicationDisplayName(), "probe");
    QApplication::setApplicationName(name);
}

// The test writes no settings file, so the values found after closing are the program's defaults.
TEST_F(StartupTest, CloseWritesEverySettingAndTheSessionLog) {
    windows = CreateApplicationWindows();
    EXPECT_TRUE(QDir(folder.File("log")).exists());
    Desk()->show();
    EXPECT_TRUE(Desk()->close());

    const QByteArray ini = folder.Read("QKClient.ini");
    for (const char* expected :
         {"[QKCLIENT]", "DEFAULT_PORT=80", "LOCAL_PORT=8080", "[PHONE]", "PHONE_PORT=5060", "[PROXY]",
          "PROXY_PORT=1080", "[PAY]", "PNRWIN_PORT=6180", "[CALLER]", "CALLER_LOCALHTTPSERVER_PORT=7791",
          "[PRINT_VOUCHER]", "[AIRLINE_PN]"})
        EXPECT_TRUE(ini.contains(expected)) << expected;
    const QStringList logs = QDir(folder.File("log")).entryList({"*.txt"});
    ASSERT_EQ(logs.size(), 1);
    // The log's name is fourteen digits and the extension, with nothing before or after.
    EXPECT_TRUE(QRegularExpression("^\\d{14}\\.txt$").match(logs.first()).hasMatch());
}

TEST_F(StartupTest, AStoredPasswordWithoutAKeyIsNotedInTheSessionLog) {
    // Has to happen before the windows are made, because the missing key is noted while they are
    // created.
    qunsetenv("QKCLIENT_CIPHER_KEY");
    folder.Write("QKClient.ini", "[QKCLIENT]\r\nDEFAULT_PASSWORD=0123456789ABCDEF\r\n");
    windows = CreateApplicationWindows();
    const QStringList logs = QDir(folder.File("log")).entryList({"*.txt"});
    ASSERT_EQ(logs.size(), 1);
    // Without the flush the line could still be in the log's buffer when the file is read.
    MainLog->Flush();
    EXPECT_TRUE(folder.Read("log/" + logs.first()).contains("no password cipher key"));
}

TEST_F(StartupTest, APlacementLargerThanTheScreenIsKeptOnIt) {
    windows = CreateApplicationWindows();
    const QRect area = Desk()->screen()->availableGeometry();
    // Starts 300 right and 200 down of the work area's corner and is larger than it both ways, so
    // position and size must both be corrected.
    Desk()->setGeometry(area.left() + 300, area.top() + 200, area.width() + 480, area.height() + 300);
    Desk()->show();
    QCoreApplication::processEvents();
    EXPECT_TRUE(area.contains(Desk()->frameGeometry()))
        << Desk()->frameGeometry().width() << "x" << Desk()->frameGeometry().height();
    // The whole window, status bar included, is on the screen.
    EXPECT_TRUE(area.contains(Desk()->statusBar()->mapToGlobal(Desk()->statusBar()->rect().bottomRight())));

    // The size is limited first, then the position. In the second case left -50 becomes 0, and a
    // bottom edge of 700 + 300 = 1000 exceeds 600, so the top moves to 600 - 300 = 300. The last
    // case already fits and is unchanged.
    const struct {
        QRect frame, expected;
    } cases[] = {
        {{0, 0, 1280, 900}, {0, 0, 800, 600}},
        {{-50, 700, 400, 300}, {0, 300, 400, 300}},
        {{600, 100, 400, 300}, {400, 100, 400, 300}},
        {{10, 20, 400, 300}, {10, 20, 400, 300}},
    };
    for (const auto& c : cases) EXPECT_EQ(ClampToArea(c.frame, QRect(0, 0, 800, 600)), c.expected);
}

// A signed-in phone seat must stop the close before anything is hidden or saved.
TEST_F(StartupTest, CloseIsRefusedWhileThePhoneSeatIsSignedIn) {
    windows = CreateApplicationWindows();
    // A SIP phone without an engine, marked signed in.
    TVoipPhone& phone = Desk()->Services().NewPhone(TPhoneKind::SIP, nullptr);
    phone.Logined = true;
    Desk()->show();
    windows[1]->show();
    EXPECT_FALSE(Desk()->close());
    EXPECT_TRUE(Desk()->isVisible());
    EXPECT_TRUE(windows[1]->isVisible());  // the dial pad, where the seat is signed out, stays in sight
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes[0].Caption, QString::fromUtf8("警告"));
    EXPECT_EQ(boxes[0].Text,
              QString::fromUtf8("您的坐席已经登陆，退出后将不能接听电话!\n请先点击座席退出座席"));
    // No settings file yet: the refusal comes before the settings are written.
    EXPECT_FALSE(QFile::exists(folder.File("QKClient.ini")));

    // With the seat signed out the same call goes through, which shows that the seat alone held it
    // back.
    phone.Logined = false;
    EXPECT_TRUE(Desk()->close());
}
