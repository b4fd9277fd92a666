#include "FriendTreeView.h"

#include "ChatImages.h"
#include "FriendTree.h"
#include "Gbk.h"

#include <QTreeWidget>

void TFriendTreeView::Show(const TFriendTree& friends) {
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
    if (friends.IsEmpty()) collapsedGroups.clear();

    tree->clear();
    for (const TFriendGroup& group : friends.Groups()) {
        // Texts from the server are shown as they are: an item's text is never read as mark-up.
        auto* groupItem = new QTreeWidgetItem(tree, {GbkToQString(group.Text)});
        groupItem->setIcon(0, ChatStatusIcon(group.StateIndex));
        groupItem->setData(0, kStateIndexRole, group.StateIndex);
        for (const TFriendNode& node : group.Friends) {
            auto* item = new QTreeWidgetItem(groupItem, {GbkToQString(node.Text)});
            item->setIcon(0, ChatStatusIcon(node.StateIndex));
            item->setData(0, kUserIdRole, node.Data.UserId);
            item->setData(0, kDisplayNameRole, node.Data.DisplayName);
            item->setData(0, kNamePrefixRole, node.Data.NamePrefix);
            item->setData(0, kStateIndexRole, node.StateIndex);
            if (!selectedId.isEmpty() && node.Data.UserId == selectedId) tree->setCurrentItem(item);
        }
        groupItem->setExpanded(!collapsedGroups.contains(groupItem->text(0)));
    }
}
