#pragma once

#include "app/AppWindows.h"
#include "app/Login.h"
#include "app/Main.h"
#include "console/base/Gbk.h"
#include "console/ui/console/MessageBoxes.h"
#include "support/TempFolder.h"
#include "support/Testbed.h"
#include "support/Utf8.h"
#include "support/gui/ShownBox.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QLineEdit>
#include <QList>
#include <QPushButton>
#include <QString>
#include <QStringList>

// A client folder whose settings point at a testbed agency server with the sign-in agents of
// tests/support/gui/data/signin ("agent", "notabs" and "mixed", password "secret"), and the program's windows
// once Start() has made them.
class SignInFixture : public ::testing::Test {
protected:
    SignInFixture();
    void SetUp() override;
    void TearDown() override;

    // Writes "QKClient.ini": the testbed as the default server, the relay's credentials and the given
    // [QKCLIENT] lines, then further sections.
    void WriteSettings(const QByteArray& clientLines = {}, const QByteArray& otherSections = {});
    // Creates the windows in start-up order and shows the main window (automatic sign-in runs there).
    void Start();
    // Fills the login dialog and clicks "连接" on it, shown without its own event loop.
    void SignInThroughDialog(const QString& user, const QString& password = "secret");
    // The testbed's requests whose path and query contain the text, oldest first.
    QList<TTestbedRequest> RequestsTo(const QByteArray& target) const;
    // A loopback port nothing listens on.
    static int ClosedPort();

    QString ServerEntry(int port) const { return QString::fromUtf8("测试:localhost:%1").arg(port); }

    TTempClientFolder folder;
    TTestbed testbed;
    QList<QWidget*> windows;
    QList<TShownBox> boxes;
    TMessageBoxHandler previousHandler;
};
