#pragma once

#include <QSet>
#include <QString>

class QTreeWidget;
class TFriendTree;

// Shows the messaging client's friend tree in the main window's tree widget: a top-level item per group,
// a child per friend, the presence as the item's icon. Friend items carry their data for the menus.
class TFriendTreeView {
public:
    // Item data roles of a friend item (GBK bytes).
    static constexpr int kUserIdRole = Qt::UserRole;
    static constexpr int kDisplayNameRole = Qt::UserRole + 1;
    static constexpr int kNamePrefixRole = Qt::UserRole + 2;
    static constexpr int kStateIndexRole = Qt::UserRole + 3;

    explicit TFriendTreeView(QTreeWidget* tree) : tree(tree) {}

    void Show(const TFriendTree& friends);

private:
    QTreeWidget* tree;
    QSet<QString> collapsedGroups;  // groups the agent closed stay closed across updates
};
