#pragma once

#include "app/AppWindows.h"
#include "console/ui/console/MessageBoxes.h"
#include "support/TempFolder.h"
#include "support/Testbed.h"
#include "support/Utf8.h"
#include "support/WaitUntil.h"
#include "support/gui/ShownBox.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QList>
#include <QPoint>
#include <QString>

#include <functional>

class TLinkView;

// The program's windows signed in as the demo agent of a testbed agency server, with the caller-ID
// listeners on free loopback ports. Every message box is answered with OK and recorded.
class NoticeDeskFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Writes the settings: the testbed as server, the caller method and the fixture's listener ports.
    void WriteSettings(int callerMethod = 0);
    // Creates the windows, gives the main window its listeners (unless not wanted) and signs in.
    void SignIn(bool withListeners = true);
    QByteArray ServerBase() const { return "http://localhost:" + QByteArray::number(testbed.Port()) + "/"; }
    QString ListenerUrl(const QString& target) const {
        return QString("http://127.0.0.1:%1%2").arg(httpPort).arg(target);
    }

    TTempClientFolder folder;
    TTestbed testbed;
    QList<QWidget*> windows;
    QList<TShownBox> boxes;
    TMessageBoxHandler previousHandler;
    int httpPort = 0;
    int udpPort = 0;
};

// The view's text as shown.
QString ViewText(const TLinkView* view);
// Clicks the n-th link of the view (counted from the end when n is negative), as the agent does.
bool ClickLink(TLinkView* view, int n);
// The body of a GET done with the curl program while the event loop keeps turning.
QByteArray CurlBody(const QString& url);
