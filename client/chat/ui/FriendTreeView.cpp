/*
 * Rebuilds the whole tree widget from the friend tree at each call and carries over what the agent
 * did to it: the selected friend, known by user id, and the closed groups, known by their shown
 * text. Both are read from the old items before clear() deletes them and put back once the new
 * items are in the tree.
 */
#include "chat/ui/FriendTreeView.h"

#include "chat/FriendTree.h"
#include "chat/ui/ChatImages.h"
#include "console/base/Gbk.h"

#include <QHash>
#include <QTreeWidget>

void TFriendTreeView::Show(const TFriendTree& friends) {
    // Stays empty when a group is selected, since group items carry no user id; nothing is
    // selected again then.
    QByteArray selectedId;
    if (const QTreeWidgetItem* current = tree->currentItem())
        selectedId = current->data(0, kUserIdRole).toByteArray();
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* group = tree->topLevelItem(i);
        if (!group->isExpanded())
            collapsedGroups.insert(group->text(0));
        else
            collapsedGroups.remove(group->text(0));
    }
    // Comes after the loop, which would fill the set again: once the list has been empty, the next
    // one opens with its groups expanded.
    if (friends.IsEmpty()) collapsedGroups.clear();

    // Items are made apart from the tree and handed over in one step each level, so the tree takes a long
    // list at once rather than item by item.
    tree->setUpdatesEnabled(false);
    tree->clear();
    // Each state's icon is fetched once per call, however many friends share it.
    QHash<int, QIcon> icons;
    const auto iconOf = [&icons](int state) {
        auto icon = icons.find(state);
        if (icon == icons.end()) icon = icons.insert(state, ChatStatusIcon(state));
        return *icon;
    };
    QList<QTreeWidgetItem*> groupItems;
    QTreeWidgetItem* selected = nullptr;
    for (const TFriendGroup& group : friends.Groups()) {
        // Texts from the server are shown as they are: an item's text is never read as mark-up.
        auto* groupItem = new QTreeWidgetItem(QStringList{GbkToQString(group.Text)});
        groupItem->setIcon(0, iconOf(group.StateIndex));
        groupItem->setData(0, kStateIndexRole, group.StateIndex);
        QList<QTreeWidgetItem*> friendItems;
        friendItems.reserve(qsizetype(group.Friends.size()));
        for (const TFriendNode& node : group.Friends) {
            auto* item = new QTreeWidgetItem(QStringList{GbkToQString(node.Text)});
            item->setIcon(0, iconOf(node.StateIndex));
            item->setData(0, kUserIdRole, node.Data.UserId);
            item->setData(0, kDisplayNameRole, node.Data.DisplayName);
            item->setData(0, kNamePrefixRole, node.Data.NamePrefix);
            item->setData(0, kStateIndexRole, node.StateIndex);
            // A friend listed in several groups is selected at the first place.
            if (!selected && !selectedId.isEmpty() && node.Data.UserId == selectedId) selected = item;
            friendItems << item;
        }
        groupItem->addChildren(friendItems);
        groupItems << groupItem;
    }
    tree->addTopLevelItems(groupItems);
    // Expanding works only on items that already belong to a tree, so it cannot move up into the
    // loop that makes them.
    for (QTreeWidgetItem* groupItem : groupItems)
        groupItem->setExpanded(!collapsedGroups.contains(groupItem->text(0)));
    if (selected) tree->setCurrentItem(selected);
    tree->setUpdatesEnabled(true);
}
