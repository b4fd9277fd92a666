/*
 * Loads friend lists into a TFriendTree and checks groups, order, reports of friends coming on
 * line and the limit on size. An entry reads group:state:id:prefix:name, and the tests sort the
 * entries with EntryLess before each Load. A later Load merges into the tree instead of replacing
 * it: group and id are matched without regard to case, known friends get their new state, and
 * friends missing from the list stay.
 */
#include "chat/FriendTree.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// A trailing ";" yields an empty entry, which goes to Load too and must add no friend. The stable
// sort keeps the given order of entries that EntryLess holds equal.
QList<QByteArray> Sorted(const QByteArray& body) {
    QList<QByteArray> entries = body.split(';');
    std::stable_sort(entries.begin(), entries.end(), &TFriendTree::EntryLess);
    return entries;
}

// The tree as one line: "group[10]{text:state,...}|...".
QByteArray Show(const TFriendTree& tree) {
    QByteArray out;
    for (const TFriendGroup& g : tree.Groups()) {
        if (!out.isEmpty()) out += "|";
        out += g.Text + "[" + QByteArray::number(g.StateIndex) + "]{";
        for (size_t i = 0; i < g.Friends.size(); ++i)
            out += (i ? "," : "") + g.Friends[i].Text + ":" + QByteArray::number(g.Friends[i].StateIndex);
        out += "}";
    }
    return out;
}

struct TLoadCase {
    const char* name;
    const char* first;
    const char* later;  // nullptr: the first list only
    const char* tree;
    const char* balloons;  // ids that got "已经登录", comma separated
};

// A node's text is prefix, name and id, so A:1:u1:X:Y shows as XY(u1):1. State 9 is offline and
// also replaces a state that is no integer. A step from 9 to 5 or 1 is reported; from 9 to 7 it is
// not, nor is a change from 1 to 2 or a friend the tree did not hold before.
const TLoadCase kLoadCases[] = {
    {"first list, trailing empty entry", "A:1:u1:X:Y;A:9:u2:P:Q;", nullptr, "A[10]{XY(u1):1,PQ(u2):9}", ""},
    {"first list is sorted by state", "A:9:u1:X:Y;A:1:u2:P:Q;A:5:u3:R:S", nullptr,
     "A[10]{PQ(u2):1,RS(u3):5,XY(u1):9}", ""},
    {"equal states keep the entries' order", "A:2:u2:P:Q;A:2:U1:X:Y;A:2:u3:R:S", nullptr,
     "A[10]{XY(U1):2,PQ(u2):2,RS(u3):2}", ""},
    {"groups in entry order, case folded", "b:1:u1:X:Y;A:1:u2:P:Q;a:2:u3:R:S", nullptr,
     "A[10]{PQ(u2):1,RS(u3):2}|b[10]{XY(u1):1}", ""},
    {"status that is no integer is offline", "A:busy:u1:X:Y;A::u2:P:Q", nullptr, "A[10]{PQ(u2):9,XY(u1):9}",
     ""},
    {"fields after the fifth are ignored, missing ones empty", "A:1:u1:X:Y:extra;A:1:u2", nullptr,
     "A[10]{XY(u1):1,(u2):1}", ""},
    {"empty groups share one group", ":1:u1:X:Y;B:1:u3:R:S;:1:u2:P:Q", ":1:u4:T:U",
     "[10]{XY(u1):1,PQ(u2):1,TU(u4):1}|B[10]{RS(u3):1}", ""},
    {"offline friend comes on line", "A:1:u1:X:Y;A:9:u2:P:Q;", "A:1:u1:X:Y;A:5:u2:P:Q;",
     "A[10]{XY(u1):1,PQ(u2):5}", "u2"},
    {"hidden friend gets no balloon", "A:9:u2:P:Q", "A:7:u2:P:Q", "A[10]{PQ(u2):7}", ""},
    {"friend already on line changes status", "A:1:u2:P:Q", "A:2:u2:P:Q", "A[10]{PQ(u2):2}", ""},
    {"friend goes offline", "A:1:u1:X:Y;A:2:u2:P:Q", "A:9:u1:X:Y;A:2:u2:P:Q", "A[10]{PQ(u2):2,XY(u1):9}", ""},
    {"new friend in an existing group", "A:1:u1:X:Y", "A:1:u1:X:Y;a:3:u9:N:M", "A[10]{XY(u1):1,NM(u9):3}",
     ""},
    {"new friend in a new group", "A:1:u1:X:Y", "A:1:u1:X:Y;B:9:u9:N:M", "A[10]{XY(u1):1}|B[10]{NM(u9):9}",
     ""},
    {"name change keeps the node's text", "A:9:u1:X:Y", "A:1:U1:New:Name", "A[10]{XY(u1):1}", "U1"},
    {"friends who left the list stay", "A:1:u1:X:Y;A:1:u2:P:Q", "A:1:u2:P:Q", "A[10]{XY(u1):1,PQ(u2):1}", ""},
};

}  // namespace

TEST(FriendTreeTest, FirstAndLaterLists) {
    for (const TLoadCase& c : kLoadCases) {
        TFriendTree tree;
        QList<QByteArray> balloons;
        const auto cameOnline = [&](const QByteArray& id) { balloons << id; };
        // The first list gets the callback as well, since friends who are on line from the start
        // must not be reported.
        tree.Load(Sorted(c.first), cameOnline);
        if (c.later) tree.Load(Sorted(c.later), cameOnline);
        EXPECT_EQ(Show(tree), c.tree) << c.name;
        EXPECT_EQ(balloons.join(','), c.balloons) << c.name;
    }
}

TEST(FriendTreeTest, NodesCarryTheirFriendData) {
    TFriendTree tree;
    // The callback may be null when nobody wants the reports.
    tree.Load(Sorted("G:1:u1:[BJ]:Li"), nullptr);
    const TFriendNode* node = tree.FindFriendNode("g", "U1");
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->Data.UserId, "u1");
    EXPECT_EQ(node->Data.DisplayName, "Li");
    EXPECT_EQ(node->Data.NamePrefix, "[BJ]");
    EXPECT_EQ(tree.FindFriendName("U1"), "Li");
    EXPECT_EQ(tree.FindFriendName("nobody"), "");
    EXPECT_EQ(tree.FindFriendNode("other", "u1"), nullptr);
    EXPECT_EQ(tree.FindGroupNode("H"), nullptr);
}

TEST(FriendTreeTest, CompareFriendNodesOrdersByState) {
    // This is no three-way comparison: the result is nonzero only when the first state is the
    // larger, and sortValue 1 turns that 1 into -1. The pair 1 and 5 gives 0, just as 3 and 3
    // does.
    const struct {
        int first, second, sortValue, result;
    } cases[] = {{5, 1, 0, 1}, {1, 5, 0, 0}, {3, 3, 0, 0}, {5, 1, 1, -1}, {1, 5, 1, 0}, {10, 10, 0, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(TFriendTree::CompareFriendNodes(c.first, c.second, c.sortValue), c.result)
            << c.first << " " << c.second << " " << c.sortValue;
}

TEST(FriendTreeTest, MoveFriendNodeToAnotherGroup) {
    TFriendTree tree;
    tree.Load(Sorted("A:1:u1:X:Y;A:2:u2:P:Q"), nullptr);
    // Group B does not exist yet, so the move creates it. The same move fails afterwards because
    // u1 is no longer in A.
    EXPECT_TRUE(tree.MoveFriendNode("A", "u1", "B"));
    EXPECT_EQ(Show(tree), "A[10]{PQ(u2):2}|B[10]{XY(u1):1}");
    EXPECT_FALSE(tree.MoveFriendNode("A", "u1", "B"));
    tree.Clear();
    EXPECT_TRUE(tree.IsEmpty());
}

TEST(FriendTreeTest, ALongListLoadsAndUpdatesEveryFriendAndStopsAtTheBound) {
    // Many groups and many friends in one group: each friend is found through the indexes.
    QByteArray body, later;
    // Friends 0 to 2999 get a group each and the next 3000 share Big, which makes 3001 groups. The
    // later list changes the case of groups and ids and puts the odd numbers on line, so 3000
    // friends are reported and none is added.
    for (int i = 0; i < 6000; ++i) {
        const QByteArray n = QByteArray::number(i);
        const QByteArray group = i < 3000 ? "G" + QByteArray::number(i) : QByteArray("Big");
        body += group + ":9:u" + n + "::N" + n + ";";
        later += group.toLower() + ":" + (i % 2 ? "1" : "9") + ":U" + n + "::N" + n + ";";
    }
    TFriendTree tree;
    EXPECT_EQ(tree.Load(Sorted(body), nullptr).Refused, 0);
    EXPECT_EQ(tree.Groups().size(), 3001u);
    EXPECT_EQ(tree.FriendCount(), 6000);
    int cameOnline = 0;
    EXPECT_EQ(tree.Load(Sorted(later), [&](const QByteArray&) { ++cameOnline; }).Refused, 0);
    EXPECT_EQ(cameOnline, 3000);
    EXPECT_EQ(tree.FriendCount(), 6000);
    EXPECT_EQ(tree.FindFriendNode("big", "u5999")->StateIndex, 1);
    EXPECT_EQ(tree.FindFriendName("U4000"), "N4000");
    // The on-line half of the big group comes first after sorting, and the indexes follow the nodes.
    EXPECT_EQ(tree.FindGroupNode("Big")->Friends.front().StateIndex, 1);
    // u3000 is even and stays offline, so sorting moves it behind the on-line friends, and a stale
    // index would give another node. Its id keeps the spelling of the first list although the
    // later one wrote U3000.
    EXPECT_EQ(tree.FindFriendNode("Big", "u3000")->Data.UserId, "u3000");

    QByteArray tooMany;
    for (int i = 0; i < TFriendTree::kMaxFriends + 5; ++i) tooMany += "A:1:x" + QByteArray::number(i) + "::;";
    TFriendTree full;
    // The list is five entries over the limit: the surplus is refused and counted, the rest is
    // loaded.
    EXPECT_EQ(full.Load(Sorted(tooMany), nullptr).Refused, 5);
    EXPECT_EQ(full.FriendCount(), TFriendTree::kMaxFriends);
    // Friends already held are still updated.
    const TFriendTree::TLoadResult update = full.Load(Sorted("A:3:x0::"), nullptr);
    EXPECT_EQ(update.Refused, 0);
    EXPECT_TRUE(update.Changed);
    // The same list again changes nothing.
    EXPECT_FALSE(full.Load(Sorted("A:3:x0::"), nullptr).Changed);
    EXPECT_EQ(full.FindFriendNode("A", "x0")->StateIndex, 3);
}
