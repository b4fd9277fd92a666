// The friend list body of the messaging server: whatever it holds, the tree keeps its promises. Every
// entry of a first list becomes a friend, up to the bound; friends are ordered by presence within their
// group; the indexes find what a walk of the tree finds; a second list adds only what is new.
#include "chat/FriendTree.h"
#include "fuzz/support/FuzzSupport.h"

#include <algorithm>

namespace {

QList<QByteArray> Sorted(const QByteArray& body) {
    QList<QByteArray> entries = body.split(';');
    std::stable_sort(entries.begin(), entries.end(), &TFriendTree::EntryLess);
    return entries;
}

bool SameId(const QByteArray& a, const QByteArray& b) {
    if (a.size() != b.size()) return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        const auto fold = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
        if (fold(a[i]) != fold(b[i])) return false;
    }
    return true;
}

void CheckTree(TFriendTree& tree) {
    int friends = 0;
    for (const TFriendGroup& group : tree.Groups()) {
        FUZZ_CHECK(group.StateIndex == TFriendTree::kGroupState, "a group carries the group state");
        FUZZ_CHECK(tree.FindGroupNode(group.Text) != nullptr, "every group is found by its text");
        for (size_t i = 0; i < group.Friends.size(); ++i) {
            const TFriendNode& node = group.Friends[i];
            if (i > 0)
                FUZZ_CHECK(group.Friends[i - 1].StateIndex <= node.StateIndex, "friends go by presence");
            FUZZ_CHECK(
                node.Text == node.Data.NamePrefix + node.Data.DisplayName + "(" + node.Data.UserId + ")",
                "a friend shows prefix, name and id");
            const TFriendNode* found = tree.FindFriendNode(group.Text, node.Data.UserId);
            FUZZ_CHECK(found && SameId(found->Data.UserId, node.Data.UserId),
                       "every friend is found by its id");
            ++friends;
        }
    }
    FUZZ_CHECK(friends == tree.FriendCount(), "the count is the friends held");
    FUZZ_CHECK(friends <= TFriendTree::kMaxFriends, "no more friends than the bound");
}

// The display name of the first friend with the id, walking the tree.
QByteArray WalkForName(const TFriendTree& tree, const QByteArray& id) {
    for (const TFriendGroup& group : tree.Groups())
        for (const TFriendNode& node : group.Friends)
            if (SameId(node.Data.UserId, id)) return node.Data.DisplayName;
    return {};
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzSetUp();
    return 0;
}

// Input: a byte that says where the first list ends, then both lists.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const QByteArray lists = FuzzBytes(data + 1, size - 1);
    const qsizetype split = lists.isEmpty() ? 0 : qsizetype(data[0]) * lists.size() / 255;
    const TMemoryWatch watch;
    const QList<QByteArray> first = Sorted(lists.left(split)), second = Sorted(lists.mid(split));
    for (qsizetype i = 0; i + 1 < first.size(); ++i)
        FUZZ_CHECK(!TFriendTree::EntryLess(first[i + 1], first[i]), "the entries are in order");

    TFriendTree tree;
    const int refused =
        tree.Load(first, [](const QByteArray&) { FUZZ_CHECK(false, "a first list shows no balloon"); })
            .Refused;
    const auto entries =
        std::count_if(first.begin(), first.end(), [](const QByteArray& e) { return !e.isEmpty(); });
    FUZZ_CHECK(tree.FriendCount() + refused == entries, "every entry of a first list is a friend or refused");
    CheckTree(tree);

    const int before = tree.FriendCount();
    int cameOnline = 0;
    const bool changed = tree.Load(second, [&](const QByteArray&) { ++cameOnline; }).Changed;
    CheckTree(tree);
    FUZZ_CHECK(changed || cameOnline == 0, "a friend who came on line changed the tree");
    FUZZ_CHECK(tree.FriendCount() >= before, "a later list removes no friend");
    FUZZ_CHECK(cameOnline <= second.size(), "a balloon for a friend of the list at most");
    // The walk is slow: a few ids are enough.
    for (const QByteArray& entry : second.mid(0, 64)) {
        const QByteArray id = TFriendEntry::Parse(entry).Id;
        FUZZ_CHECK(tree.FindFriendName(id) == WalkForName(tree, id),
                   "the name index finds what a walk finds");
    }
    watch.Check(size, 512, "friend list");
    return 0;
}
