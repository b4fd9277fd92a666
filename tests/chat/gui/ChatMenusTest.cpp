/*
 * Runs the real client windows against two local test servers and checks what the messaging menus
 * do. The fixture points the client at both servers through its settings file, signs in as demo,
 * and waits until messaging is connected and the friend tree is filled. Each test then selects a
 * tree item, triggers a menu action or calls the drop handler directly, and looks at the tabs, the
 * dialog, the status or the tree. Where something must also reach the messaging server, the test
 * waits for the matching line in that server's event log, because the packet travels
 * asynchronously.
 */
#include "app/AppWindows.h"
#include "app/ClientServices.h"
#include "chat/ChatClient.h"
#include "chat/ui/AddFriend.h"
#include "chat/ui/ChatMenus.h"
#include "console/base/Gbk.h"
#include "console/base/Log.h"
#include "console/settings/ClientVersion.h"
#include "console/terminal/QKClientCmd.h"
#include "console/ui/console/ConsoleEdit.h"
#include "console/ui/console/MessageBoxes.h"
#include "console/ui/console/TrayIcon.h"
#include "support/Chatbed.h"
#include "support/TempFolder.h"
#include "support/Testbed.h"
#include "support/Utf8.h"
#include "support/gui/Desk.h"
#include "support/gui/DeskParts.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QTabWidget>
#include <QTreeWidget>

namespace {

// demo has two friends in one group and one in another, which gives the drop test both a move
// within a group and a move across groups. The tests find friends by these ids, so renaming one
// here breaks the lookups.
const QByteArray kAgents = R"({"agents": [
    {"id": "demo", "password": "demo", "prefix": "", "name": "Demo",
     "friends": [["同事", "bob"], ["同事", "li"], ["朋友", "kim"]]},
    {"id": "bob", "password": "pw-b", "prefix": "", "name": "Bob", "friends": [["同事", "demo"]]},
    {"id": "li", "password": "li", "prefix": "", "name": "Li", "bot": true, "status": 2, "friends": []},
    {"id": "kim", "password": "kim", "prefix": "", "name": "Kim", "bot": true, "status": 1, "friends": []}
]})";

// The program's windows signed in to a testbed agency server, with messaging connected to a messaging
// server whose demo agent has friends in two groups.
class ChatMenusTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(agency.Start()) << agency.Error().toStdString();
        ASSERT_TRUE(chat.Start(kAgents)) << chat.Error().toStdString();
        // The ports are known only once both servers have started, and the settings have to be in
        // place before the windows are created, so this step sits between the two.
        folder.Write(
            "QKClient.ini",
            "[QKCLIENT]\r\nDEFAULT_HOST=localhost\r\nDEFAULT_PORT=" + QByteArray::number(agency.Port()) +
                "\r\n[QKCHAT]\r\nQKCHAT_HOST=127.0.0.1\r\nQKCHAT_PORT=" + QByteArray::number(chat.Port()) +
                "\r\nQKCHAT_IS_AUTO_CONNECT=1\r\n");
        // Answers any message box with Ok at once, so no test waits for a click. The handler it
        // replaces is kept and put back in TearDown.
        previousBoxes = SetMessageBoxHandler([](QWidget*, QMessageBox::Icon, const QString&, const QString&,
                                                QMessageBox::StandardButtons) { return QMessageBox::Ok; });
        windows = CreateApplicationWindows();
        TQKClientCmd& session = Desk()->Services().NewClientCmd("localhost", agency.Port(),
                                                                DeskPart<TConsoleEdit>("MemoAir"), MainLog);
        QByteArray message;
        ASSERT_TRUE(session.Login("demo", "demo", message)) << message.toStdString();
        Desk()->LoginDone(message);
        // Being signed in is not enough: the tests use tree items, so this also waits until kim,
        // the last friend in demo's list, has a row. The fixture opens no messaging connection
        // itself; it only waits for the one that follows LoginDone.
        ASSERT_TRUE(
            WaitUntil([] { return Desk()->ChatConn() && Desk()->ChatConn()->Logined && Friend("kim"); }));
        menus = Desk()->findChild<TChatMenus*>();
        ASSERT_NE(menus, nullptr);
    }
    // Signs out while the windows still exist, and only if the test has not already done so. The
    // message box handler goes back last, so that a box raised during sign-out or destruction is
    // still answered.
    void TearDown() override {
        if (Desk()->Services().ClientCmd()) Desk()->actLogoutExecute();
        DestroyApplicationWindows(windows);
        SetMessageBoxHandler(previousBoxes);
    }

    // Searches the two levels of the tree, groups and then their friends, for a row whose text
    // ends in the id in parentheses. The opening parenthesis matters: looking for "li" must not
    // find a longer id that merely ends in those letters. The item belongs to the tree, so look it
    // up again after a change instead of keeping the pointer.
    static QTreeWidgetItem* Friend(const QString& id) {
        QTreeWidget* tree = DeskPart<QTreeWidget>("tvFriendList");
        for (int i = 0; i < tree->topLevelItemCount(); ++i)
            for (int j = 0; j < tree->topLevelItem(i)->childCount(); ++j)
                if (tree->topLevelItem(i)->child(j)->text(0).endsWith("(" + id + ")"))
                    return tree->topLevelItem(i)->child(j);
        return nullptr;
    }
    // A friend who is not in the tree gives a null string, so a comparison with a group name fails
    // cleanly instead of dereferencing null.
    static QString GroupOf(const QString& id) {
        const QTreeWidgetItem* item = Friend(id);
        return item ? item->parent()->text(0) : QString();
    }

    TTempClientFolder folder;
    TTestbed agency;
    TChatbed chat;
    QList<QWidget*> windows;
    TMessageBoxHandler previousBoxes;
    TChatMenus* menus = nullptr;
};

// Looks only at the menu's own actions, not inside submenus, and returns null when none has that
// object name.
QAction* MenuItem(QMenu* menu, const char* name) {
    for (QAction* action : menu->actions())
        if (action->objectName() == QLatin1String(name)) return action;
    return nullptr;
}

}  // namespace

TEST_F(ChatMenusTest, ChatTargetsOpenTheirTabs) {
    DeskPart<QTreeWidget>("tvFriendList")->setCurrentItem(Friend("bob"));
    menus->PMenuSendMsg->trigger();
    menus->PMenuSendMsgToCO->trigger();
    menus->PMenuSendMsgToALL->trigger();
    menus->PMenuSendMsgToFRIEND->trigger();
    QStringList tabs;
    for (int i = 0; i < DeskPart<QTabWidget>("pgcMsg")->count(); ++i)
        tabs << DeskPart<QTabWidget>("pgcMsg")->tabText(i);
    // Tabs stand in the order they were opened. The friend's tab is titled with the id followed
    // directly by the name, so bob named Bob becomes "bobBob".
    EXPECT_EQ(tabs, (QStringList{"bobBob", Utf8("公司同事"), Utf8("所有在线"), Utf8("所有好友")}));

    // A group carries no friend: no tab.
    DeskPart<QTreeWidget>("tvFriendList")->setCurrentItem(Friend("bob")->parent());
    menus->PMenuSendMsg->trigger();
    EXPECT_EQ(DeskPart<QTabWidget>("pgcMsg")->count(), 4);
}

TEST_F(ChatMenusTest, AddFriendOpensTheDialogWithTheGroupOfTheSelection) {
    ASSERT_NE(frmAddFriend, nullptr);
    const QString group = Friend("bob")->parent()->text(0);
    // A friend and the group row above it must both fill in the same group name.
    for (QTreeWidgetItem* selected : {Friend("bob"), Friend("bob")->parent()}) {
        // Hiding the dialog and emptying the field makes each pass prove itself; otherwise the
        // second could succeed on what the first left behind.
        frmAddFriend->hide();
        frmAddFriend->edGroup->clear();
        DeskPart<QTreeWidget>("tvFriendList")->setCurrentItem(selected);
        menus->PMenuAddFriend->trigger();
        EXPECT_TRUE(frmAddFriend->isVisible());
        EXPECT_EQ(frmAddFriend->edGroup->text(), group);
    }
    frmAddFriend->hide();
}

TEST_F(ChatMenusTest, PresenceItemsOfBothMenusSetTheStatus) {
    const char* names[] = {"PMenuStatusIdle",    "PMenuStatusBusy", "PMenuStatusRest", "PMenuStatusBackSoon",
                           "PMenuStatusPhoning", "PMenuStatusAway", "PMenuStatusHide"};
    // Odd statuses are taken from the window's menu and even ones from the tray's, so both menus
    // are covered without running every item twice. Status 4, for example, triggers names[3],
    // PMenuStatusBackSoon, in the tray menu.
    for (int status = 1; status <= 7; ++status) {
        QMenu* menu = status % 2 ? menus->PopupMenuChat : menus->PopupMenuChatTray;
        QAction* item = MenuItem(menu, names[status - 1]);
        ASSERT_NE(item, nullptr) << names[status - 1];
        item->trigger();
        EXPECT_EQ(Desk()->ChatConn()->Status, status);
    }
    EXPECT_EQ(DeskPart<TTrayIcon>("TrayIconChat")->contextMenu(), menus->PopupMenuChatTray);
    EXPECT_TRUE(chat.WaitForEvent("recv demo STATUS"));
}

TEST_F(ChatMenusTest, DroppingAFriendMovesItIntoTheTargetsGroupAndNothingElseMoves) {
    QTreeWidgetItem* colleagues = Friend("bob")->parent();
    // A group, a friend onto itself and onto its own group stay.
    EXPECT_FALSE(menus->tvFriendListDragDrop(colleagues, Friend("kim")));
    EXPECT_FALSE(menus->tvFriendListDragDrop(Friend("bob"), Friend("bob")));
    EXPECT_FALSE(menus->tvFriendListDragDrop(Friend("bob"), Friend("li")));
    EXPECT_FALSE(menus->tvFriendListDragDrop(Friend("bob"), nullptr));
    EXPECT_EQ(GroupOf("bob"), Utf8("同事"));

    // Onto a friend of another group: into that friend's group, here and on the server.
    EXPECT_TRUE(menus->tvFriendListDragDrop(Friend("bob"), Friend("kim")));
    EXPECT_EQ(GroupOf("bob"), Utf8("朋友"));
    ASSERT_TRUE(chat.WaitForEvent("recv demo MOVEFRIEND"));
    // Onto a group: into it.
    EXPECT_TRUE(menus->tvFriendListDragDrop(Friend("li"), Friend("bob")->parent()));
    EXPECT_EQ(GroupOf("li"), Utf8("朋友"));

    Desk()->ChatConn()->RequestFriendList();
    // The three children are kim, who was there from the start, and the two friends moved in, bob
    // and li.
    ASSERT_TRUE(WaitUntil([] { return Friend("li") && Friend("li")->parent()->childCount() == 3; }));
    EXPECT_EQ(GroupOf("bob"), Utf8("朋友"));
}

TEST_F(ChatMenusTest, RemovingAFriendTellsTheServer) {
    DeskPart<QTreeWidget>("tvFriendList")->setCurrentItem(Friend("kim"));
    // The action works on the tree's current item. Should it ask for confirmation, the handler
    // installed in SetUp answers Ok.
    menus->PMenuDelFriend->trigger();
    EXPECT_TRUE(chat.WaitForEvent("recv demo DELFRIEND"));
}
