#include "app/AppWindowsFixture.h"
#include "app/DesktopOpener.h"
#include "app/LogViewer.h"
#include "console/base/Gbk.h"
#include "console/base/Log.h"
#include "console/settings/GlobalSetting.h"
#include "support/MessageBoxRecorder.h"
#include "support/gui/BrowserWait.h"
#include "support/gui/DeskParts.h"

#include <QAction>
#include <QFile>
#include <QMap>
#include <QPair>
#include <QPlainTextEdit>
#include <QTemporaryDir>

namespace {

// Environment variables set for a test, put back as they were at its end.
class TEnvironment {
public:
    ~TEnvironment() {
        // The flag tells a variable that was set but empty from one that was not set: the first is
        // put back as empty, the second is removed again.
        for (auto it = kept.cbegin(); it != kept.cend(); ++it)
            it->first ? qputenv(it.key(), it->second) : qunsetenv(it.key());
    }
    void Set(const char* name, const QByteArray& value) {
        Keep(name);
        qputenv(name, value);
    }
    void Unset(const char* name) {
        Keep(name);
        qunsetenv(name);
    }

private:
    void Keep(const char* name) {
        // Only the first call for a name records its value. The help test sets BROWSER once per
        // case, and a later call would otherwise save the test's own value as the one to restore.
        if (!kept.contains(name)) kept.insert(name, {qEnvironmentVariableIsSet(name), qgetenv(name)});
    }
    QMap<QByteArray, QPair<bool, QByteArray>> kept;
};

// The program's windows with the help and log menu items as a signed-in agent finds them; boxes are
// recorded instead of shown.
class HelpAndLogTest : public AppWindowsFixture {
protected:
    void SetUp() override {
        AppWindowsFixture::SetUp();
        // A failed ASSERT in the base SetUp returns only from that function, so without this check
        // the lookups below would run without windows.
        if (HasFatalFailure()) return;
        for (QAction* item : {DeskPart<QAction>("menuHelp"), DeskPart<QAction>("menuLog")})
            item->setEnabled(true);
    }

    // xdg-open as on a desktop without a desktop environment: it opens a web address with $BROWSER.
    void PlainDesktop(const QByteArray& browser) {
        // HOME points at the scratch folder and the desktop variables are removed, so the choice
        // of browser does not depend on the settings of whoever runs the tests.
        environment.Set("HOME", QFile::encodeName(scratch.path()));
        environment.Set("BROWSER", browser);
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "XDG_CURRENT_DESKTOP", "XDG_SESSION_DESKTOP",
                                 "DESKTOP_SESSION", "KDE_FULL_SESSION", "GNOME_DESKTOP_SESSION_ID",
                                 "MATE_DESKTOP_SESSION_ID", "XDG_CONFIG_HOME", "XDG_DATA_HOME"})
            environment.Unset(name);
    }

    // Gives an empty text while no viewer exists, so a check fails on its comparison instead of on
    // a null pointer.
    QString ShownLog() const {
        const TLogViewer* viewer = FindDeskPart<TLogViewer>("LogViewer");
        return viewer ? viewer->Text->toPlainText() : QString();
    }

    TEnvironment environment;
    QTemporaryDir scratch;
    TMessageBoxRecorder boxes;
};

}  // namespace

TEST_F(HelpAndLogTest, HelpOpensInTheDesktopsBrowserOrTheAgentIsToldWhyNot) {
    Setting.DEFAULT_HOST = "localhost";
    Setting.DEFAULT_PORT = testbed.Port();
    const QString help = QStringLiteral("http://localhost:%1/qkair/help/index.html").arg(testbed.Port());
    // A browser that only notes the address it was given.
    const QString browser = scratch.filePath("browser");
    QFile script(browser);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    // The script writes its first argument beside itself: started as .../browser, it leaves the
    // address in .../browser.address.
    script.write("#!/bin/sh\nprintf '%s' \"$1\" >\"$0.address\"\n");
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString missing = scratch.filePath("no-such-opener");

    struct Case {
        const char* What;
        QString Program;
        QByteArray Browser;
        QString Reason;  // empty: opened
    };
    // As a browser, "false" is a command that only exits with failure, so xdg-open runs but opens
    // nothing. The last case names an opener that does not exist, so the start itself fails.
    const Case cases[] = {
        {"a browser", "xdg-open", QFile::encodeName(browser), {}},
        {"no browser", "xdg-open", "false", QString::fromUtf8("桌面上没有能打开它的程序（例如浏览器）")},
        {"no opener", missing, "false",
         QString::fromUtf8("没有安装打开程序 %1（Debian 软件包 xdg-utils）").arg(missing)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        boxes.Shown.clear();
        PlainDesktop(c.Browser);
        DeskPart<TDesktopOpener>("DesktopOpener")->Program = c.Program;
        // Either signal ends the wait. The lambdas hold a reference to this variable, which lives
        // for one pass of the loop, so both connections are cut before the next case.
        bool done = false;
        const auto opened = QObject::connect(DeskPart<TDesktopOpener>("DesktopOpener"),
                                             &TDesktopOpener::Opened, [&] { done = true; });
        const auto failed = QObject::connect(DeskPart<TDesktopOpener>("DesktopOpener"),
                                             &TDesktopOpener::Failed, [&] { done = true; });
        DeskPart<QAction>("menuHelp")->trigger();
        ASSERT_TRUE(WaitForEngine([&] { return done; }));
        QObject::disconnect(opened);
        QObject::disconnect(failed);
        if (c.Reason.isEmpty()) {
            EXPECT_TRUE(boxes.Shown.isEmpty()) << boxes.Shown.join('|').toStdString();
            QFile noted(browser + ".address");
            ASSERT_TRUE(noted.open(QIODevice::ReadOnly));
            EXPECT_EQ(noted.readAll().toStdString(), help.toStdString());
        } else {
            EXPECT_EQ(boxes.Shown.join('|').toStdString(),
                      QString::fromUtf8("提示: 无法打开 %1\n%2").arg(help, c.Reason).toStdString());
        }
    }
}

TEST_F(HelpAndLogTest, TheLogOpensReadableInTheProgramsOwnViewer) {
    ASSERT_NE(MainLog, nullptr);
    const QString path = MainLog->Path();
    // Markup, an entity, a tab and a line of more than 3000 characters have to come back
    // unchanged, which shows that the viewer neither interprets nor shortens the line.
    const QString odd = QString::fromUtf8("回复：张三 LI/SI <b>&amp; \t") + QString(3000, 'x') + "|";
    MainLog->WriteLine(QStringToGbk(odd));
    DeskPart<QAction>("menuLog")->trigger();
    ASSERT_NE(DeskPart<TLogViewer>("LogViewer"), nullptr);
    EXPECT_TRUE(DeskPart<TLogViewer>("LogViewer")->isVisible());
    EXPECT_TRUE(DeskPart<TLogViewer>("LogViewer")->Text->isReadOnly());
    EXPECT_TRUE(DeskPart<TLogViewer>("LogViewer")->windowTitle().contains(path));
    EXPECT_TRUE(ShownLog().contains("===\n" + odd + "\n")) << ShownLog().left(200).toStdString();
    EXPECT_FALSE(ShownLog().contains('\r'));

    // A log larger than what is shown shows its newest whole lines and says where the rest is.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::Append));
    const QByteArray line = Utf8ToGbk("旧的一行：航班 CA1501 北京首都 上海虹桥\r\n");
    // The loop stops once the added lines alone exceed kShownBytes, so the file is too large
    // whatever it held before.
    for (qint64 written = 0; written <= TLogViewer::kShownBytes; written += line.size()) file.write(line);
    file.close();
    MainLog->WriteLine(Utf8ToGbk("最新的一行"));
    DeskPart<QAction>("menuLog")->trigger();
    const QStringList lines = ShownLog().split('\n');
    ASSERT_GE(lines.size(), 3);
    EXPECT_TRUE(lines[0].startsWith(QString::fromUtf8("（日志有 "))) << lines[0].toStdString();
    EXPECT_TRUE(lines[0].contains(path));
    // Right after the notice comes a complete line; a cut in the middle of a line would leave a
    // fragment here.
    EXPECT_EQ(lines[1], QString::fromUtf8("旧的一行：航班 CA1501 北京首都 上海虹桥"));
    EXPECT_TRUE(ShownLog().endsWith(QString::fromUtf8("最新的一行\n")));
    EXPECT_TRUE(boxes.Shown.isEmpty());

    // A log that cannot be read is named to the agent.
    ASSERT_TRUE(QFile::remove(path));
    DeskPart<QAction>("menuLog")->trigger();
    ASSERT_EQ(boxes.Shown.size(), 1);
    EXPECT_TRUE(boxes.Shown[0].startsWith(QString::fromUtf8("提示: 无法打开日志文件 %1\n").arg(path)))
        << boxes.Shown[0].toStdString();
}
