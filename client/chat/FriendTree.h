#pragma once

#include <QByteArray>
#include <QList>

#include <functional>
#include <vector>

// What a friend node carries for the menus that open chats, delete and move friends.
struct TTreeNodeData {
    QByteArray UserId;
    QByteArray DisplayName;
    QByteArray NamePrefix;
};

struct TFriendNode {
    QByteArray Text;  // prefix + name + "(" + id + ")"
    int StateIndex = 9;
    TTreeNodeData Data;
};

struct TFriendGroup {
    QByteArray Text;
    int StateIndex = 10;
    std::vector<TFriendNode> Friends;
};

// One entry of a friend list body: "group:status:id:prefix:name".
struct TFriendEntry {
    QByteArray Group, Id, Prefix, Name;
    int Status = 9;

    // Fields after the fifth are ignored, missing ones are empty; a status that is no integer is offline.
    static TFriendEntry Parse(const QByteArray& entry);
};

// The agent's friends by group, as the messaging server last listed them. The first list after a reset
// builds the tree; later lists update presence and add what is new, and nothing is removed until the
// whole tree is cleared.
class TFriendTree {
public:
    static constexpr int kGroupState = 10;
    static constexpr int kOffline = 9;
    static constexpr int kHidden = 7;

    const std::vector<TFriendGroup>& Groups() const { return groups; }
    bool IsEmpty() const { return groups.empty(); }
    void Clear() { groups.clear(); }

    // Takes the entries of one list, already sorted; empty entries are skipped. cameOnline is called with
    // the id of each friend of an earlier list who was offline and now is on line, not hidden.
    void Load(const QList<QByteArray>& sortedEntries,
              const std::function<void(const QByteArray&)>& cameOnline);

    // The first group whose text equals group without regard to case.
    TFriendGroup* FindGroupNode(const QByteArray& group);
    // The first friend of that group whose id equals id without regard to case.
    TFriendNode* FindFriendNode(const QByteArray& group, const QByteArray& id);
    // The display name of the first friend with that id, group by group; empty when there is none.
    QByteArray FindFriendName(const QByteArray& id) const;

    // 1 when the first node's state is greater, else 0; negated when sortValue is not 0.
    static int CompareFriendNodes(int firstState, int secondState, int sortValue);
    // Friends of every group by ascending state, equal states keeping their order.
    void Sort();

    // Moves a friend node under another group (made when missing); false when the friend is not found.
    bool MoveFriendNode(const QByteArray& fromGroup, const QByteArray& id, const QByteArray& toGroup);

    // Compares two entries the way the list is sorted: bytes, ASCII letters without regard to case.
    static bool EntryLess(const QByteArray& a, const QByteArray& b);

private:
    TFriendGroup& GroupFor(const QByteArray& group);

    std::vector<TFriendGroup> groups;
};
