/*
 * Keeps a tree of friends by group in step with the indexes that find them. Load parses each
 * entry, updates or adds its node, then sorts and renews the name index where the list changed
 * something. The indexes hold positions, not pointers, so after nodes are reordered or removed
 * IndexGroup must run for that group, and IndexNames where the first friend of an id may differ.
 * groups, friendIndex and duplicateIds run in parallel, one slot per group.
 */
#include "chat/FriendTree.h"

#include "chat/Presence.h"
#include "console/base/TextUtil.h"

#include <algorithm>

namespace {

unsigned char FoldAscii(unsigned char c) {
    return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c;
}

// ASCII letters only: the trail bytes of double-byte characters must not be folded.
QByteArray Folded(const QByteArray& text) {
    QByteArray folded = text;
    for (char& c : folded) c = char(FoldAscii(uchar(c)));
    return folded;
}

TFriendNode MakeFriendNode(const TFriendEntry& entry, const QByteArray& key) {
    TFriendNode node;
    node.Text = entry.Prefix + entry.Name + "(" + entry.Id + ")";
    node.StateIndex = entry.Status;
    node.Data = {entry.Id, entry.Name, entry.Prefix};
    node.Key = key;
    return node;
}

}  // namespace

TFriendEntry TFriendEntry::Parse(const QByteArray& entry) {
    QByteArray fields[5];
    qsizetype from = 0;
    // from equals the size after a trailing ':', which still reads as an empty field; a last field
    // without ':' puts from past the size and ends the loop. "Team:1:bob::Bob" gives an empty
    // prefix, and a ':' inside the name cuts the name there.
    for (int i = 0; i < 5 && from <= entry.size(); ++i) {
        qsizetype end = entry.indexOf(':', from);
        if (end < 0) end = entry.size();
        fields[i] = entry.mid(from, end - from);
        from = end + 1;
    }
    TFriendEntry result;
    result.Group = fields[0];
    if (!ParseInteger(fields[1], result.Status)) result.Status = Presence::Offline;
    result.Id = fields[2];
    result.Prefix = fields[3];
    result.Name = fields[4];
    return result;
}

bool TFriendTree::EntryLess(const QByteArray& a, const QByteArray& b) {
    const qsizetype n = std::min(a.size(), b.size());
    // Bytes compare as unsigned, so those from 0x80 up sort after ASCII. When one entry starts the
    // other, the shorter comes first: "ab" before "ABC".
    for (qsizetype i = 0; i < n; ++i) {
        const unsigned char x = FoldAscii(a[i]), y = FoldAscii(b[i]);
        if (x != y) return x < y;
    }
    return a.size() < b.size();
}

void TFriendTree::Clear() {
    groups.clear();
    friendCount = 0;
    groupIndex.clear();
    friendIndex.clear();
    duplicateIds.clear();
    nameIndex.clear();
}

TFriendTree::TLoadResult TFriendTree::Load(const QList<QByteArray>& sortedEntries,
                                           const std::function<void(const QByteArray&)>& cameOnline) {
    // Taken before anything is added. While the first list builds the tree no friend is looked up,
    // so an id listed twice in a group gives two nodes and cameOnline is not called. In a later
    // list both entries would update the first node.
    const bool firstList = groups.empty();
    TLoadResult result;
    bool added = false;
    // Entries come sorted, so a run of them shares a group: it is looked up once a run.
    QByteArray runGroup;
    // A position and not a pointer, because GroupFor may grow groups and move them; -1 means the
    // run's group does not exist yet.
    qsizetype runIndex = -1;
    for (const QByteArray& text : sortedEntries) {
        if (text.isEmpty()) continue;
        const TFriendEntry entry = TFriendEntry::Parse(text);
        if (runIndex < 0 || entry.Group != runGroup) {
            runGroup = entry.Group;
            const TFriendGroup* found = FindGroupNode(entry.Group);
            runIndex = found ? found - groups.data() : -1;
        }
        const QByteArray key = Folded(entry.Id);
        TFriendNode* node = nullptr;
        if (!firstList && runIndex >= 0) {
            const auto& index = friendIndex[size_t(runIndex)];
            const auto at = index.constFind(key);
            if (at != index.cend()) node = &groups[size_t(runIndex)].Friends[size_t(*at)];
        }
        if (!node) {
            // Only new friends count against the limit, so presence updates still go through in a
            // full tree. The check comes before GroupFor so that a refused friend leaves no empty
            // group behind.
            if (friendCount >= kMaxFriends) {
                ++result.Refused;
                continue;
            }
            TFriendGroup& group = GroupFor(entry.Group);
            runIndex = &group - groups.data();
            QHash<QByteArray, qsizetype>& index = friendIndex[size_t(runIndex)];
            // The index keeps the first friend of an id. A later one only sets the flag, which
            // tells Sort that reordering may change whose name is found.
            if (index.contains(key))
                duplicateIds[size_t(runIndex)] = true;
            else
                index.insert(key, qsizetype(group.Friends.size()));
            group.Friends.push_back(MakeFriendNode(entry, key));
            ++friendCount;
            added = true;
            continue;
        }
        if (node->StateIndex == entry.Status) continue;
        // Runs before the node takes its new state and while node points into the tree, so the
        // callback must not change the tree.
        if (node->StateIndex == Presence::Offline && entry.Status != Presence::Offline &&
            entry.Status != Presence::Hidden && cameOnline)
            cameOnline(entry.Id);
        node->StateIndex = entry.Status;
        result.Changed = true;
    }
    // Sort stands first in the condition below because || would otherwise skip it whenever a
    // friend was added, leaving new nodes unsorted at the end of their group.
    result.Changed = result.Changed || added;
    // A list that changes nothing, as most do, costs no sorting and no new indexes. Presence alone changes
    // no name, unless an id is twice in a group whose order changed.
    if (result.Changed && (Sort() || added)) IndexNames();
    return result;
}

// A new group gets its slots in friendIndex and duplicateIds together with its node, which keeps
// the three vectors parallel. Adding it may move every group, so pointers and references to groups
// taken earlier must not be used afterwards.
TFriendGroup& TFriendTree::GroupFor(const QByteArray& group) {
    if (TFriendGroup* found = FindGroupNode(group)) return *found;
    // Inserted before the push_back, while the size is still the position the new group will get.
    groupIndex.insert(Folded(group), qsizetype(groups.size()));
    groups.push_back(TFriendGroup{group, kGroupState, {}});
    friendIndex.emplace_back();
    duplicateIds.push_back(false);
    return groups.back();
}

TFriendGroup* TFriendTree::FindGroupNode(const QByteArray& group) {
    const auto at = groupIndex.constFind(Folded(group));
    return at == groupIndex.cend() ? nullptr : &groups[*at];
}

TFriendNode* TFriendTree::FindFriendNode(const QByteArray& group, const QByteArray& id) {
    TFriendGroup* g = FindGroupNode(group);
    if (!g) return nullptr;
    const auto& index = friendIndex[g - groups.data()];
    const auto at = index.constFind(Folded(id));
    return at == index.cend() ? nullptr : &g->Friends[*at];
}

QByteArray TFriendTree::FindFriendName(const QByteArray& id) const {
    return nameIndex.value(Folded(id));
}

int TFriendTree::CompareFriendNodes(int firstState, int secondState, int sortValue) {
    // Says only whether the first is greater: states 3 and 5 give 0, just as 5 and 5 do.
    const int result = firstState > secondState ? 1 : 0;
    return sortValue != 0 ? -result : result;
}

bool TFriendTree::Sort() {
    // Groups all carry the same state, so only the friends within each group move.
    const auto before = [](const TFriendNode& a, const TFriendNode& b) {
        // The arguments are swapped to make a strict "less than" from a compare that knows only
        // "greater". For a at 1 and b at 3 it asks whether 3 > 1 and a goes first; equal states
        // give false both ways, as the sort requires.
        return CompareFriendNodes(b.StateIndex, a.StateIndex, 0) > 0;
    };
    bool namesMoved = false;
    for (size_t g = 0; g < groups.size(); ++g) {
        std::vector<TFriendNode>& friends = groups[g].Friends;
        if (std::is_sorted(friends.begin(), friends.end(), before)) continue;
        std::stable_sort(friends.begin(), friends.end(), before);
        IndexGroup(g);
        // Where each id is there once, moving friends cannot change which one is found first.
        namesMoved = namesMoved || duplicateIds[g];
    }
    return namesMoved;
}

void TFriendTree::IndexGroup(size_t g) {
    QHash<QByteArray, qsizetype>& index = friendIndex[g];
    index.clear();
    const std::vector<TFriendNode>& friends = groups[g].Friends;
    index.reserve(qsizetype(friends.size()));
    bool duplicates = false;
    // Walks the friends in order, so for an id at positions 1 and 4 the index gives 1. The flag is
    // worked out anew and drops once the duplicate has moved away.
    for (size_t f = 0; f < friends.size(); ++f) {
        if (index.contains(friends[f].Key))
            duplicates = true;
        else
            index.insert(friends[f].Key, qsizetype(f));
    }
    duplicateIds[g] = duplicates;
}

void TFriendTree::IndexNames() {
    nameIndex.clear();
    nameIndex.reserve(friendCount);
    for (const TFriendGroup& group : groups)
        for (const TFriendNode& node : group.Friends)
            if (!nameIndex.contains(node.Key)) nameIndex.insert(node.Key, node.Data.DisplayName);
}

bool TFriendTree::MoveFriendNode(const QByteArray& fromGroup, const QByteArray& id,
                                 const QByteArray& toGroup) {
    TFriendNode* found = FindFriendNode(fromGroup, id);
    if (!found) return false;
    TFriendGroup* from = FindGroupNode(fromGroup);
    // Moved out before the erase destroys it; found still marks the place to erase.
    TFriendNode node = std::move(*found);
    from->Friends.erase(from->Friends.begin() + (found - from->Friends.data()));
    // Made after the erase: a new group may move the groups.
    const size_t fromIndex = size_t(from - groups.data());
    TFriendGroup& to = GroupFor(toGroup);
    // The node goes last whatever its state, until the next Sort places it. friendCount stays, and
    // a group left empty stays too, since groupIndex holds positions.
    to.Friends.push_back(std::move(node));
    IndexGroup(fromIndex);
    IndexGroup(size_t(&to - groups.data()));
    IndexNames();
    return true;
}
