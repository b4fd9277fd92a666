/*
 * Pins the edge behaviour of a bounded command history and a chained string hash table. The
 * history tests add commands and then walk them with Previous and Next; all three calls share one
 * position, so their order decides what comes back. The table tests cover replacement, clearing,
 * the hash arithmetic and one very long chain.
 */
#include "console/base/CmdHistory.h"
#include "console/base/StrHashTable.h"

#include <gtest/gtest.h>

TEST(CmdHistory, WalksBackStopsAtOldestAndForwardStopsAtNewest) {
    TCmdHistory history(20);
    for (const char* c : {"A", "B", "C"}) history.Add(c);
    EXPECT_EQ(history.Previous(), "C");
    EXPECT_EQ(history.Previous(), "B");
    EXPECT_EQ(history.Previous(), "A");
    EXPECT_EQ(history.Previous(), "A");

    TCmdHistory forward(20);
    for (const char* c : {"A", "B", "C"}) forward.Add(c);
    forward.Previous();
    forward.Previous();
    // Previous returns an entry and then steps back, so after C and B the position rests on A and
    // Next moves forward to B. Stepping past C gives empty text, and Previous then starts from C
    // again.
    EXPECT_EQ(forward.Next(), "B");
    EXPECT_EQ(forward.Next(), "C");
    EXPECT_EQ(forward.Next(), "");
    EXPECT_EQ(forward.Previous(), "C");
}

TEST(CmdHistory, FullRingWrapsAndFreshOneIsEmpty) {
    TCmdHistory fresh(20);
    EXPECT_EQ(fresh.Previous(), "");
    EXPECT_EQ(fresh.Next(), "");

    TCmdHistory ring(3);
    for (const char* c : {"A", "B", "C", "D"}) ring.Add(c);
    QList<QByteArray> walked;
    // With three slots, D takes the place of A. A full ring has no oldest entry to stop at, so
    // five steps go D, C, B and round to D, C.
    for (int i = 0; i < 5; ++i) walked.append(ring.Previous());
    EXPECT_EQ(walked, (QList<QByteArray>{"D", "C", "B", "D", "C"}));
}

TEST(CmdHistory, AddWritesBehindTheWalkPosition) {
    TCmdHistory history(20);
    for (const char* c : {"A", "B", "C"}) history.Add(c);
    EXPECT_EQ(history.Previous(), "C");  // position now on B
    history.Add("C2");                   // replaces the slot after B
    // Add moved the position to the new entry, so the walk meets C2 and then B, and C is gone.
    EXPECT_EQ(history.Previous(), "C2");
    EXPECT_EQ(history.Previous(), "B");
}

TEST(CmdHistory, CapacityBelowOneStillHoldsOneCommand) {
    TCmdHistory history(0);
    history.Add("RT");
    EXPECT_EQ(history.Previous(), "RT");
}

TEST(StrHashTable, NewestValueWinsAndClearForgets) {
    TStrHashTable table(256);
    EXPECT_EQ(table.GetValue("k"), "");
    table.Add("k", "1");
    table.Add("k", "2");
    table.Add("K", "upper");
    table.Add("", "empty");
    EXPECT_EQ(table.GetValue("k"), "2");
    EXPECT_EQ(table.GetValue("K"), "upper");
    EXPECT_EQ(table.GetValue(""), "empty");
    EXPECT_EQ(table.Hash(""), 0u);
    table.Clear();
    EXPECT_EQ(table.GetValue("k"), "");
    // Clear drops the entries but keeps the number of buckets.
    EXPECT_EQ(table.BucketCount(), 256);
}

TEST(StrHashTable, HashRotatesLeftByTwoAndXors) {
    TStrHashTable table(256);
    // h = rol2(0) ^ 'A' = 0x41; then rol2(0x41) ^ 'B' = 0x104 ^ 0x42
    EXPECT_EQ(table.Hash("AB"), 0x104u ^ 0x42u);
    // Bits shifted out at the top come back at the bottom: 0x80 moved left by 16 x 2 bits returns.
    EXPECT_EQ(table.Hash(QByteArray("\x80") + QByteArray(16, '\0')), 0x80u);
}

TEST(StrHashTable, LongChainClearsWithoutRecursion) {
    // One bucket forces all the entries onto a single chain; clearing it with one nested call per
    // entry could exhaust the stack.
    TStrHashTable table(1);
    for (int i = 0; i < 200000; ++i) table.Add(QByteArray::number(i), "v");
    EXPECT_EQ(table.GetValue("0"), "v");
    table.Clear();
    EXPECT_EQ(table.GetValue("0"), "");
}
