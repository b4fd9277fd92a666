#pragma once

#include <QObject>

class IChatDesk;
class QAction;
class QMenu;
class QTreeWidgetItem;
class TChatPages;
class TFriendTreeView;

// The messaging menus of the desk: the friend tree's pop-up menu (chat with a friend or with all
// colleagues, all on line or all friends; remove a friend; presence), the same presence entries on the
// messaging tray icon, and moving a friend to another group by dragging it within the tree.
class TChatMenus : public QObject {
    Q_OBJECT
public:
    TChatMenus(IChatDesk& desk, TChatPages* pages, TFriendTreeView* treeView);

    QMenu* PopupMenuChat = nullptr;
    QMenu* PopupMenuChatTray = nullptr;
    QAction *PMenuSendMsg = nullptr, *PMenuSendMsgToCO = nullptr, *PMenuSendMsgToALL = nullptr,
            *PMenuSendMsgToFRIEND = nullptr, *PMenuAddFriend = nullptr, *PMenuDelFriend = nullptr;

    void PMenuSendMsgClick();
    void PMenuAddFriendClick();
    void PMenuDelFriendClick();
    // Presence 1 (idle) to 7 (hidden).
    void SetStatus(int status);
    // Moves the dragged friend into the group of the target item. A group, a friend dropped on itself or
    // on its own group, and a drop beside every item stay where they were; false then.
    bool tvFriendListDragDrop(QTreeWidgetItem* dragged, QTreeWidgetItem* target);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void AddPresenceItems(QMenu* menu);
    void OpenChat(const QByteArray& peer, const QByteArray& caption);

    IChatDesk& desk;
    TChatPages* pages;
    TFriendTreeView* treeView;
};
