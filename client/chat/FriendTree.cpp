#include "FriendTree.h"

#include "TextUtil.h"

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

TFriendNode MakeFriendNode(const TFriendEntry& entry) {
    TFriendNode node;
    node.Text = entry.Prefix + entry.Name + "(" + entry.Id + ")";
    node.StateIndex = entry.Status;
    node.Data = {entry.Id, entry.Name, entry.Prefix};
    return node;
}

}  // namespace

TFriendEntry TFriendEntry::Parse(const QByteArray& entry) {
    const QList<QByteArray> fields = SplitString(entry, ":");
    const auto field = [&](int i) { return i < fields.size() ? fields[i] : QByteArray(); };
    TFriendEntry result;
    result.Group = field(0);
    if (!ParseInteger(field(1), result.Status)) result.Status = TFriendTree::kOffline;
    result.Id = field(2);
    result.Prefix = field(3);
    result.Name = field(4);
    return result;
}

bool TFriendTree::EntryLess(const QByteArray& a, const QByteArray& b) {
    const qsizetype n = std::min(a.size(), b.size());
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
    nameIndex.clear();
}

int TFriendTree::Load(const QList<QByteArray>& sortedEntries,
                      const std::function<void(const QByteArray&)>& cameOnline) {
    const bool firstList = groups.empty();
    int refused = 0;
    for (const QByteArray& text : sortedEntries) {
        if (text.isEmpty()) continue;
        const TFriendEntry entry = TFriendEntry::Parse(text);
        const QByteArray id = Folded(entry.Id);
        TFriendNode* node = nullptr;
        if (!firstList) {
            if (const TFriendGroup* found = FindGroupNode(entry.Group)) {
                const auto& index = friendIndex[found - groups.data()];
                const auto at = index.constFind(id);
                if (at != index.cend()) node = &groups[found - groups.data()].Friends[*at];
            }
        }
        if (!node) {
            if (friendCount >= kMaxFriends) {
                ++refused;
                continue;
            }
            TFriendGroup& group = GroupFor(entry.Group);
            const qsizetype g = &group - groups.data();
            if (!friendIndex[g].contains(id)) friendIndex[g].insert(id, group.Friends.size());
            group.Friends.push_back(MakeFriendNode(entry));
            ++friendCount;
            continue;
        }
        if (node->StateIndex == kOffline && entry.Status != kOffline && entry.Status != kHidden && cameOnline)
            cameOnline(entry.Id);
        node->StateIndex = entry.Status;
    }
    Sort();
    return refused;
}

TFriendGroup& TFriendTree::GroupFor(const QByteArray& group) {
    if (TFriendGroup* found = FindGroupNode(group)) return *found;
    groupIndex.insert(Folded(group), qsizetype(groups.size()));
    groups.push_back(TFriendGroup{group, kGroupState, {}});
    friendIndex.emplace_back();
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
    const int result = firstState > secondState ? 1 : 0;
    return sortValue != 0 ? -result : result;
}

void TFriendTree::Sort() {
    // Groups all carry the same state, so only the friends within each group move.
    for (TFriendGroup& g : groups)
        std::stable_sort(g.Friends.begin(), g.Friends.end(), [](const TFriendNode& a, const TFriendNode& b) {
            return CompareFriendNodes(b.StateIndex, a.StateIndex, 0) > 0;
        });
    IndexFriends();
}

void TFriendTree::IndexFriends() {
    nameIndex.clear();
    for (size_t g = 0; g < groups.size(); ++g) {
        QHash<QByteArray, qsizetype>& index = friendIndex[g];
        index.clear();
        const std::vector<TFriendNode>& friends = groups[g].Friends;
        for (size_t f = 0; f < friends.size(); ++f) {
            const QByteArray id = Folded(friends[f].Data.UserId);
            if (!index.contains(id)) index.insert(id, qsizetype(f));
            if (!nameIndex.contains(id)) nameIndex.insert(id, friends[f].Data.DisplayName);
        }
    }
}

bool TFriendTree::MoveFriendNode(const QByteArray& fromGroup, const QByteArray& id,
                                 const QByteArray& toGroup) {
    TFriendNode* found = FindFriendNode(fromGroup, id);
    if (!found) return false;
    TFriendGroup* from = FindGroupNode(fromGroup);
    TFriendNode node = std::move(*found);
    from->Friends.erase(from->Friends.begin() + (found - from->Friends.data()));
    // Made after the erase: a new group may move the groups.
    GroupFor(toGroup).Friends.push_back(std::move(node));
    IndexFriends();
    return true;
}
