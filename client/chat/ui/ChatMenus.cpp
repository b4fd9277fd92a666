/*
 * Builds the friend list's menu and the tray menu and carries out their commands, together with
 * dragging friends between groups. Menu commands act on the tree's current item, which a right
 * click sets first, and pass the friend's id to the chat pages or the messaging client. Drags come
 * in through an event filter on the tree's viewport; a valid drop changes the client's FriendTree,
 * from which the view is then drawn again. Commands that need the client do nothing while there is
 * none.
 */
#include "chat/ui/ChatMenus.h"

#include "chat/ui/AddFriend.h"

#include "chat/ChatClient.h"
#include "chat/Presence.h"
#include "chat/ui/ChatPages.h"
#include "chat/ui/FriendTreeView.h"
#include "chat/ui/IChatDesk.h"
#include "console/base/Gbk.h"
#include "console/base/Utf8Text.h"
#include "console/ui/console/TrayIcon.h"

#include <QAction>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QLineEdit>
#include <QMenu>
#include <QTreeWidget>

namespace {

struct TPresenceItem {
    const char* Name;
    const char* Caption;
};
// The order is the rule here: AddPresenceItems numbers the entries from Idle = 1, so the seventh
// must be Hidden = 7. An entry moved or put in between would set the wrong presence.
constexpr TPresenceItem kPresence[] = {
    {"PMenuStatusIdle", "空闲"},         {"PMenuStatusBusy", "工作中,忙"}, {"PMenuStatusRest", "休息中"},
    {"PMenuStatusBackSoon", "马上回来"}, {"PMenuStatusPhoning", "电话中"}, {"PMenuStatusAway", "离开"},
    {"PMenuStatusHide", "隐藏"},
};

// Gives an empty id for no item and for an item that carries none; callers take empty as "no
// friend here".
QByteArray FriendId(const QTreeWidgetItem* item) {
    return item ? item->data(0, TFriendTreeView::kUserIdRole).toByteArray() : QByteArray();
}

}  // namespace

TChatMenus::TChatMenus(IChatDesk& desk, TChatPages* pages, TFriendTreeView* treeView)
    : QObject(desk.DeskWindow()), desk(desk), pages(pages), treeView(treeView) {
    PopupMenuChat = new QMenu(desk.DeskWindow());
    PopupMenuChat->setObjectName("PopupMenuChat");
    // Adds to PopupMenuChat at once, so the order of the calls below is the order in the menu.
    const auto item = [this](const char* name, const char* caption) {
        QAction* action = PopupMenuChat->addAction(Text(caption));
        action->setObjectName(QString::fromLatin1(name));
        return action;
    };
    PMenuSendMsg = item("PMenuSendMsg", "发送消息");
    PMenuSendMsgToCO = item("PMenuSendMsgToCO", "发消息给所有同事");
    PMenuSendMsgToALL = item("PMenuSendMsgToALL", "发消息给所有在线");
    PMenuSendMsgToFRIEND = item("PMenuSendMsgToFRIEND", "发消息给所有好友");
    PopupMenuChat->addSeparator();
    PMenuAddFriend = item("PMenuAddFriend", "添加好友");
    PMenuDelFriend = item("PMenuDelFriend", "删除好友");
    PopupMenuChat->addSeparator();
    AddPresenceItems(PopupMenuChat);

    PopupMenuChatTray = new QMenu(desk.DeskWindow());
    PopupMenuChatTray->setObjectName("PopupMenuChatTray");
    AddPresenceItems(PopupMenuChatTray);
    desk.ChatTrayIcon()->setContextMenu(PopupMenuChatTray);

    connect(PMenuSendMsg, &QAction::triggered, this, &TChatMenus::PMenuSendMsgClick);
    // CO, ALL and FRIEND take the place of a user id as the peer, so a chat with many opens by the
    // same path as one with a single friend.
    connect(PMenuSendMsgToCO, &QAction::triggered, this, [this] { OpenChat("CO", "公司同事"); });
    connect(PMenuSendMsgToALL, &QAction::triggered, this, [this] { OpenChat("ALL", "所有在线"); });
    connect(PMenuSendMsgToFRIEND, &QAction::triggered, this, [this] { OpenChat("FRIEND", "所有好友"); });
    connect(PMenuAddFriend, &QAction::triggered, this, &TChatMenus::PMenuAddFriendClick);
    connect(PMenuDelFriend, &QAction::triggered, this, &TChatMenus::PMenuDelFriendClick);

    QTreeWidget* tree = desk.FriendList();
    tree->setContextMenuPolicy(Qt::CustomContextMenu);
    // The item under the mouse becomes current before the menu opens, because the commands read
    // currentItem. A click on empty space keeps the earlier item, and the menu then acts on that
    // one.
    connect(tree, &QWidget::customContextMenuRequested, this, [this, tree](const QPoint& pos) {
        if (QTreeWidgetItem* under = tree->itemAt(pos)) tree->setCurrentItem(under);
        PopupMenuChat->popup(tree->viewport()->mapToGlobal(pos));
    });
    // A left press on an item starts a drag once the mouse has moved past the desktop's threshold.
    tree->setSelectionMode(QAbstractItemView::SingleSelection);
    tree->setDragEnabled(true);
    tree->setAcceptDrops(true);
    tree->setDragDropMode(QAbstractItemView::DragDrop);
    // Qt delivers an item view's drag and drop events to its viewport, so a filter on the tree
    // itself would miss them.
    tree->viewport()->installEventFilter(this);
}

// Runs once for each menu, so both hold actions with the same object names; a search by name has
// to start from the right menu.
void TChatMenus::AddPresenceItems(QMenu* menu) {
    int status = Presence::Idle;
    for (const TPresenceItem& entry : kPresence) {
        QAction* action = menu->addAction(Text(entry.Caption));
        action->setObjectName(QString::fromLatin1(entry.Name));
        // status is captured by value, so each action keeps its own number: the fourth entry sends
        // 4, BackSoon, although the counter goes on.
        connect(action, &QAction::triggered, this, [this, status] { SetStatus(status); });
        ++status;
    }
}

// The caption comes in as UTF-8 from the source text and is turned into GBK for the pages.
void TChatMenus::OpenChat(const QByteArray& peer, const QByteArray& caption) {
    pages->GetChatSheet(peer, Utf8ToGbk(caption));
}

// The sheet's caption is the id directly followed by the display name, with nothing between: id
// li01 and name Li give li01Li.
void TChatMenus::PMenuSendMsgClick() {
    const QTreeWidgetItem* node = desk.FriendList()->currentItem();
    const QByteArray id = FriendId(node);
    if (id.isEmpty()) return;
    pages->GetChatSheet(id, id + node->data(0, TFriendTreeView::kDisplayNameRole).toByteArray());
}

// Fills in the group from the current item. A friend gives its parent's name; a top-level group
// gives its own, even when it has no friends yet and so no children to tell it by. Without a
// current item the window does not open.
void TChatMenus::PMenuAddFriendClick() {
    const QTreeWidgetItem* node = desk.FriendList()->currentItem();
    if (!node || !frmAddFriend) return;
    // A group node has the friends as children; a friend's group is its parent.
    const QTreeWidgetItem* group = node->childCount() > 0 || !node->parent() ? node : node->parent();
    frmAddFriend->edGroup->setText(group->text(0));
    frmAddFriend->show();
    frmAddFriend->raise();
    frmAddFriend->activateWindow();
}

void TChatMenus::PMenuDelFriendClick() {
    const QByteArray id = FriendId(desk.FriendList()->currentItem());
    if (!id.isEmpty() && desk.ChatConn()) desk.ChatConn()->DelFriend(id);
}

void TChatMenus::SetStatus(int status) {
    if (desk.ChatConn()) desk.ChatConn()->SetStatus(static_cast<quint8>(status));
}

// Returns true only when the friend was moved. It refuses a drop on itself, a dragged item without
// parent or id, and a drop within the same group, where nothing would change.
bool TChatMenus::tvFriendListDragDrop(QTreeWidgetItem* dragged, QTreeWidgetItem* target) {
    if (!dragged || !target || dragged == target || !dragged->parent() || !desk.ChatConn()) return false;
    const QByteArray id = FriendId(dragged);
    if (id.isEmpty()) return false;
    // Groups are the tree's top level: a friend under the cursor stands for its group.
    const QTreeWidgetItem* group = target->parent() ? target->parent() : target;
    if (group == dragged->parent()) return false;
    // Both names are copied as GBK bytes before anything moves, so the steps below do not depend
    // on the tree's items.
    const QByteArray from = QStringToGbk(dragged->parent()->text(0));
    const QByteArray to = QStringToGbk(group->text(0));
    // The client is asked for the move first; then its FriendTree gets the same move, and the view
    // is redrawn from it. Show must come last, or it would draw the old grouping.
    desk.ChatConn()->MoveFriend(id, to);
    desk.ChatConn()->FriendTree.MoveFriendNode(from, id, to);
    treeView->Show(desk.ChatConn()->FriendTree);
    return true;
}

// Returning true keeps an event from the tree's own handling; everything but the drag and drop
// cases goes on to the base class.
bool TChatMenus::eventFilter(QObject* watched, QEvent* event) {
    QTreeWidget* tree = desk.FriendList();
    if (watched != tree->viewport()) return QObject::eventFilter(watched, event);
    switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            auto* move = static_cast<QDragMoveEvent*>(event);
            // Only a drag that began in this tree and is over an item can be dropped; over empty
            // space there is no group to take the friend.
            if (move->source() == tree && tree->itemAt(move->position().toPoint()))
                move->acceptProposedAction();
            else
                move->ignore();
            return true;
        }
        case QEvent::Drop: {
            auto* drop = static_cast<QDropEvent*>(event);
            // The tree never moves items itself: the moved friend is shown from the friend list.
            drop->setDropAction(Qt::IgnoreAction);
            // The event is accepted so that it counts as handled, while the ignore action set
            // above tells the source to remove nothing.
            drop->accept();
            // The dragged friend is the current item, as the press that began the drag made it so
            // under single selection.
            if (drop->source() == tree)
                tvFriendListDragDrop(tree->currentItem(), tree->itemAt(drop->position().toPoint()));
            return true;
        }
        default:
            return QObject::eventFilter(watched, event);
    }
}
