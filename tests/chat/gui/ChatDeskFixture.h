/*
 * Brings up the application windows against two local servers for each test and takes them down
 * afterwards. The servers start first, since their ports go into the settings file, which is
 * written before the windows are created. SignIn logs in to the agency server and hands the reply
 * to the desk; it does not wait for the messaging login, so tests wait for ChatConn()->Logined
 * themselves.
 */
#pragma once

#include "app/AppWindows.h"
#include "app/ClientServices.h"
#include "console/base/Log.h"
#include "console/settings/ClientVersion.h"
#include "console/terminal/QKClientCmd.h"
#include "console/ui/console/ConsoleEdit.h"
#include "support/Chatbed.h"
#include "support/MessageBoxRecorder.h"
#include "support/TempFolder.h"
#include "support/Testbed.h"
#include "support/gui/Desk.h"
#include "support/gui/DeskParts.h"

#include <gtest/gtest.h>

#include <QStringList>
#include <QTreeWidget>

// The demo agent's friends bob and the bot li, and bob's account for a second client.
inline const QByteArray kDeskAgents = R"({"agents": [
    {"id": "demo", "password": "demo", "prefix": "", "name": "Demo", "friends": [["同事", "bob"], ["同事", "li"]]},
    {"id": "bob", "password": "pw-b", "prefix": "[SH]", "name": "Bob", "friends": [["同事", "demo"]]},
    {"id": "li", "password": "li", "prefix": "", "name": "Li", "bot": true, "status": 2, "friends": []}
]})";

// The program's windows with messaging set to connect at sign-in, a testbed agency server and a messaging
// server that knows the demo agent.
class ChatDeskFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(agency.Start()) << agency.Error().toStdString();
        ASSERT_TRUE(chat.Start(kDeskAgents)) << chat.Error().toStdString();
        folder.Write(
            "QKClient.ini",
            "[QKCLIENT]\r\nDEFAULT_HOST=localhost\r\nDEFAULT_PORT=" + QByteArray::number(agency.Port()) +
                "\r\n[QKCHAT]\r\nQKCHAT_HOST=127.0.0.1\r\nQKCHAT_PORT=" + QByteArray::number(chat.Port()) +
                "\r\nQKCHAT_IS_AUTO_CONNECT=1\r\nQKCHAT_ACCEPT_NOTICE=1\r\n");
        windows = CreateApplicationWindows();
    }
    void TearDown() override {
        // A test may end without having signed in, so the sign-out depends on a session; it comes
        // before the windows it works on are destroyed.
        if (Desk()->Services().ClientCmd()) Desk()->actLogoutExecute();
        DestroyApplicationWindows(windows);
    }

    void SignIn() {
        TQKClientCmd& session = Desk()->Services().NewClientCmd("localhost", agency.Port(),
                                                                DeskPart<TConsoleEdit>("MemoAir"), MainLog);
        QByteArray message;
        // A failure here leaves SignIn only; the calling test goes on and stops at its own wait.
        ASSERT_TRUE(session.Login("demo", "demo", message)) << message.toStdString();
        Desk()->LoginDone(message);
    }

    // The friend tree as "group{friend,friend}|group{...}".
    static QString Tree() {
        // An empty tree gives "", which tests use to tell that no friends are shown.
        QStringList groups;
        for (int i = 0; i < DeskPart<QTreeWidget>("tvFriendList")->topLevelItemCount(); ++i) {
            const QTreeWidgetItem* group = DeskPart<QTreeWidget>("tvFriendList")->topLevelItem(i);
            QStringList friends;
            for (int j = 0; j < group->childCount(); ++j) friends << group->child(j)->text(0);
            groups << group->text(0) + "{" + friends.join(",") + "}";
        }
        return groups.join("|");
    }

    // Members are destroyed in reverse order, so the folder outlives both servers.
    TTempClientFolder folder;
    TTestbed agency;
    TChatbed chat;
    QList<QWidget*> windows;
    TMessageBoxRecorder boxes;
};
