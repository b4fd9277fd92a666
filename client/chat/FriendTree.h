#pragma once

#include "chat/Presence.h"

#include <QByteArray>
#include <QHash>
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
    int StateIndex = Presence::Offline;
    TTreeNodeData Data;
    QByteArray Key;  // the id with ASCII letters folded, as the indexes hold it
};

struct TFriendGroup {
    QByteArray Text;
    int StateIndex = 10;
    std::vector<TFriendNode> Friends;
};

// One entry of a friend list body: "group:status:id:prefix:name".
struct TFriendEntry {
    QByteArray Group, Id, Prefix, Name;
    int Status = Presence::Offline;

    // Fields after the fifth are ignored, missing ones are empty; a status that is no integer is offline.
    static TFriendEntry Parse(const QByteArray& entry);
};

// The agent's friends by group, as the messaging server last listed them. The first list after a reset
// builds the tree; later lists update presence and add what is new, and nothing is removed until the
// whole tree is cleared. Groups and friends are found through indexes, so a list loads in time that grows
// with its length alone (sorting aside). At most kMaxFriends friends are held; a list's entries beyond
// that are not taken.
class TFriendTree {
public:
    static constexpr int kGroupState = 10;
    static constexpr int kMaxFriends = 20000;

    const std::vector<TFriendGroup>& Groups() const { return groups; }
    bool IsEmpty() const { return groups.empty(); }
    void Clear();
    int FriendCount() const { return friendCount; }

    struct TLoadResult {
        int Refused = 0;       // new friends not taken because the tree holds kMaxFriends
        bool Changed = false;  // a friend was added or changed presence
    };
    // Takes the entries of one list, already sorted; empty entries are skipped. cameOnline is called with
    // the id of each friend of an earlier list who was offline and now is on line, not hidden.
    TLoadResult Load(const QList<QByteArray>& sortedEntries,
                     const std::function<void(const QByteArray&)>& cameOnline);

    // The first group whose text equals group without regard to case.
    TFriendGroup* FindGroupNode(const QByteArray& group);
    // The first friend of that group whose id equals id without regard to case.
    TFriendNode* FindFriendNode(const QByteArray& group, const QByteArray& id);
    // The display name of the first friend with that id, group by group; empty when there is none.
    QByteArray FindFriendName(const QByteArray& id) const;

    // 1 when the first node's state is greater, else 0; negated when sortValue is not 0.
    static int CompareFriendNodes(int firstState, int secondState, int sortValue);
    // Friends of every group by ascending state, equal states keeping their order. True when that may have
    // changed which friend of an id comes first (an id twice in a group whose friends moved).
    bool Sort();

    // Moves a friend node under another group (made when missing); false when the friend is not found.
    bool MoveFriendNode(const QByteArray& fromGroup, const QByteArray& id, const QByteArray& toGroup);

    // Compares two entries the way the list is sorted: bytes, ASCII letters without regard to case.
    static bool EntryLess(const QByteArray& a, const QByteArray& b);

private:
    TFriendGroup& GroupFor(const QByteArray& group);
    // Rebuilds the friend index of a group whose friends moved, and the name index.
    void IndexGroup(size_t g);
    void IndexNames();

    std::vector<TFriendGroup> groups;
    int friendCount = 0;
    // Keys are texts with ASCII letters folded.
    QHash<QByteArray, qsizetype> groupIndex;                // the first group of a text
    std::vector<QHash<QByteArray, qsizetype>> friendIndex;  // per group: the first friend of an id
    std::vector<bool> duplicateIds;                         // per group: an id is there more than once
    QHash<QByteArray, QByteArray> nameIndex;                // the display name of an id's first friend
};
