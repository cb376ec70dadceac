/*
 * Exercises three state containers. OrderedMap and OrderedSet keep the order in which keys first
 * arrived; overwriting a key keeps its place, while removing and reinserting it moves it to the
 * end. ChunkedList indexes, filters and copies across chunk boundaries, and editing a copy
 * separates only the chunks it touches. StateVersions::advanced moves only the counter of the list
 * that differs between two states.
 */
#include "core/app_state/chunked_list.h"
#include "core/app_state/ordered_map.h"
#include "core/app_state/state_versions.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using namespace tessaly;

namespace {

// Reads through begin/end, so the iterator is tested rather than at().
std::vector<int> items(const ChunkedList<int> &list) { return {list.begin(), list.end()}; }

// Every element equals its index, so a position can be checked by its value.
ChunkedList<int> counting(int n) {
    ChunkedList<int> l;
    for (int i = 0; i < n; ++i) l.append(i);
    return l;
}

} // namespace

TEST(OrderedMap, KeepsInsertionOrderThroughUpdatesAndRemovals) {
    OrderedMap<qint64, QString> m;
    m.insert(5, "a");
    m.insert(1, "b");
    m.insert(9, "c");
    // Overwrites the value of key 1 but keeps it in second place.
    m.insert(1, "B");
    EXPECT_EQ(m.keys(), (QList<qint64>{5, 1, 9}));
    EXPECT_EQ(m.value(1), "B");
    EXPECT_TRUE(m.remove(5));
    EXPECT_FALSE(m.remove(5));
    m.insert(5, "again");
    EXPECT_EQ(m.keys(), (QList<qint64>{1, 9, 5}));
    // Keys 9 and 5 exceed 4, so two are removed and only 1 remains.
    EXPECT_EQ(m.removeKeysIf([](qint64 k) { return k > 4; }), 2);
    EXPECT_EQ(m.keys(), (QList<qint64>{1}));
    EXPECT_EQ(m.find(9), nullptr);

    QStringList seen;
    const OrderedMap<qint64, QString> copy = {{3, "x"}, {2, "y"}};
    for (const auto &[k, v] : copy) seen << QString::number(k) + v;
    EXPECT_EQ(seen, (QStringList{"3x", "2y"}));
}

TEST(OrderedMap, CopiesAreIndependent) {
    OrderedMap<qint64, qint64> a = {{1, 1}};
    OrderedMap<qint64, qint64> b = a;
    b.insert(2, 2);
    b.insert(1, 10);
    EXPECT_EQ(a.keys(), (QList<qint64>{1}));
    EXPECT_EQ(a.value(1), 1);
    EXPECT_FALSE(a == b);
}

TEST(OrderedSet, CollapsesDuplicatesKeepingFirstPlace) {
    OrderedSet<qint64> s = {4, 2, 4, 7};
    EXPECT_EQ(s.values(), (QList<qint64>{4, 2, 7}));
    s.remove(4);
    s.insert(4);
    EXPECT_EQ(s.values(), (QList<qint64>{2, 7, 4}));
}

TEST(ChunkedList, IndexesIteratesAndRemovesAcrossChunks) {
    const int n = int(3 * ChunkedList<int>::kChunkSize + 17);
    ChunkedList<int> l = counting(n);
    ASSERT_EQ(l.size(), n);
    EXPECT_EQ(l.at(2000), 2000);
    EXPECT_EQ(l.last(), n - 1);
    EXPECT_EQ(l.toList().size(), n);

    ChunkedList<int> odd = l;
    // The even values among 0..n-1 number (n+1)/2. Each survivor at index i is 2i+1, so index 1500
    // holds 3001.
    EXPECT_EQ(odd.removeIf([](int v) { return v % 2 == 0; }), (n + 1) / 2);
    EXPECT_EQ(odd.size(), n / 2);
    EXPECT_EQ(odd.at(0), 1);
    EXPECT_EQ(odd.at(1500), 3001);
    // The largest odd value below n is n-1 when n is even, otherwise n-2.
    EXPECT_EQ(odd.last(), n % 2 == 0 ? n - 1 : n - 2);
    odd.append(-1);
    EXPECT_EQ(odd.last(), -1);
    EXPECT_EQ(l.size(), n); // the original is untouched

    l.replace(5, 500);
    EXPECT_EQ(l.at(5), 500);
    EXPECT_EQ(items(ChunkedList<int>{1, 2, 3}), (std::vector<int>{1, 2, 3}));
}

TEST(ChunkedList, EditsNearTheEndLeaveEarlierChunksShared) {
    // Both edits below touch only elements after the fourth full chunk. One value is added and one
    // removed, so the size matches before.
    const ChunkedList<int> before = counting(int(4 * ChunkedList<int>::kChunkSize + 3));
    ChunkedList<int> after = before;
    after.append(99);
    after.removeIf([](int v) { return v == 4 * ChunkedList<int>::kChunkSize + 1; });
    // Equal data pointers mean the copy still shares the first four chunks with the original.
    for (int c = 0; c < 4; ++c)
        EXPECT_EQ(after.chunks().at(c).constData(), before.chunks().at(c).constData()) << c;
    EXPECT_NE(after.chunks().last().constData(), before.chunks().last().constData());
    EXPECT_EQ(after.size(), before.size());
    EXPECT_EQ(after.last(), 99);
    EXPECT_EQ(before.last(), int(4 * ChunkedList<int>::kChunkSize + 2));
}

TEST(StateVersions, EachCounterMovesOnlyWhenItsListChanges) {
    AppState base;
    base.teams.append(Team{1, "Leões", std::nullopt});
    base.gameStarters.insert(10, {1, 2, 3, 4, 5});
    base.gameQuarterDurations.insert(10, PeriodMap{{1, 600}, {2, 600}});
    // Every case advances from this one baseline, so any difference comes from that case's edit
    // alone.
    const StateVersions before = StateVersions{}.advanced(AppState{}, base);
    using Edit = std::function<void(AppState &)>;
    struct Case {
        const char *name;
        Edit edit;
        quint64 StateVersions::*moved; // none when null
    };
    // ourScore belongs to no tracked list, so this edit, like the empty one, must move no counter.
    const Case cases[] = {
        {"nothing", [](AppState &) {}, nullptr},
        {"an event", [](AppState &s) { s.ourScore += 2; }, nullptr},
        {"a team",
         [](AppState &s) {
             s.teams.append(Team{2, "Tigres", std::nullopt});
         },
         &StateVersions::teams},
        // A new value under a key that was there: the key list stays as it was.
        {"starters of a game",
         [](AppState &s) {
             s.gameStarters.insert(10, {1, 2, 3, 4, 6});
         },
         &StateVersions::starters},
        {"a period length",
         [](AppState &s) {
             // Copying the map, changing period 1 and storing it back under key 10 changes a
             // value, not the key list.
             PeriodMap periods = s.gameQuarterDurations.value(10);
             periods.insert(1, 300);
             s.gameQuarterDurations.insert(10, periods);
         },
         &StateVersions::quarterDurations},
    };
    for (const Case &c : cases) {
        AppState next = base;
        c.edit(next);
        const StateVersions after = before.advanced(base, next);
        // Only the named counter may differ. Comparing the whole struct catches any other counter
        // that moved.
        StateVersions expected = before;
        if (c.moved) {
            EXPECT_NE(after.*c.moved, before.*c.moved) << c.name;
            expected.*c.moved = after.*c.moved;
        }
        EXPECT_EQ(after, expected) << c.name;
    }
    // Counters are never handed out twice, so two histories never look alike.
    AppState other = base;
    other.gameStarters.insert(10, {1, 2, 3, 4, 6});
    EXPECT_NE(before.advanced(base, other).starters, before.advanced(base, other).starters);
}
