#include "FriendTree.h"

#include "TextUtil.h"

#include <algorithm>

namespace {

unsigned char FoldAscii(unsigned char c) {
    return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c;
}

// ASCII letters only: the trail bytes of double-byte characters must not be folded.
bool EqualsIgnoringCase(const QByteArray& a, const QByteArray& b) {
    if (a.size() != b.size()) return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (FoldAscii(a[i]) != FoldAscii(b[i])) return false;
    return true;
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

void TFriendTree::Load(const QList<QByteArray>& sortedEntries,
                       const std::function<void(const QByteArray&)>& cameOnline) {
    const bool firstList = groups.empty();
    for (const QByteArray& text : sortedEntries) {
        if (text.isEmpty()) continue;
        const TFriendEntry entry = TFriendEntry::Parse(text);
        TFriendGroup& group = GroupFor(entry.Group);
        TFriendNode* node = nullptr;
        if (!firstList) {
            for (TFriendNode& f : group.Friends)
                if (EqualsIgnoringCase(f.Data.UserId, entry.Id)) {
                    node = &f;
                    break;
                }
        }
        if (!node) {
            group.Friends.push_back(MakeFriendNode(entry));
            continue;
        }
        if (node->StateIndex == kOffline && entry.Status != kOffline && entry.Status != kHidden && cameOnline)
            cameOnline(entry.Id);
        node->StateIndex = entry.Status;
    }
    Sort();
}

TFriendGroup& TFriendTree::GroupFor(const QByteArray& group) {
    if (TFriendGroup* found = FindGroupNode(group)) return *found;
    groups.push_back(TFriendGroup{group, kGroupState, {}});
    return groups.back();
}

TFriendGroup* TFriendTree::FindGroupNode(const QByteArray& group) {
    for (TFriendGroup& g : groups)
        if (EqualsIgnoringCase(g.Text, group)) return &g;
    return nullptr;
}

TFriendNode* TFriendTree::FindFriendNode(const QByteArray& group, const QByteArray& id) {
    TFriendGroup* g = FindGroupNode(group);
    if (!g) return nullptr;
    for (TFriendNode& f : g->Friends)
        if (EqualsIgnoringCase(f.Data.UserId, id)) return &f;
    return nullptr;
}

QByteArray TFriendTree::FindFriendName(const QByteArray& id) const {
    for (const TFriendGroup& g : groups)
        for (const TFriendNode& f : g.Friends)
            if (EqualsIgnoringCase(f.Data.UserId, id)) return f.Data.DisplayName;
    return {};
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
}

bool TFriendTree::MoveFriendNode(const QByteArray& fromGroup, const QByteArray& id,
                                 const QByteArray& toGroup) {
    TFriendGroup* from = FindGroupNode(fromGroup);
    if (!from) return false;
    auto it = std::find_if(from->Friends.begin(), from->Friends.end(),
                           [&](const TFriendNode& f) { return EqualsIgnoringCase(f.Data.UserId, id); });
    if (it == from->Friends.end()) return false;
    TFriendNode node = std::move(*it);
    from->Friends.erase(it);
    GroupFor(toGroup).Friends.push_back(std::move(node));
    return true;
}
