/*
 * Checks the id helpers and the chunked event list. nextId should give one past the largest id.
 * sharedEntityId builds an id from a millisecond value times 1000 plus a draw, then steps upward
 * past taken ids. newSharedEntityId stays within clock bounds while avoiding the given records.
 * ChunkedList must keep its cached largest id equal to a full scan after every kind of edit, and
 * removeAt must drop exactly the listed positions.
 */
#include "core/app_state/ids.h"
#include "ops_fixture.h"

using namespace tessaly;
using namespace tessaly::samples;
using namespace tessaly::test;

namespace {

// A record with nothing but an id, so nextId is checked on a plain QList as well as on a
// ChunkedList of events.
struct Counted {
    qint64 id;
};

TEST(Ids, CountingIdIsTheLargestPlusOne) {
    // An empty list gives 1. A lone -4 gives -3, so the result is not raised to 1. {1, 2, 5} gives
    // 6, so gaps are not reused.
    const struct {
        QList<qint64> ids;
        qint64 next;
    } cases[] = {
        {{}, 1},        {{3, 7}, 8}, {{7, 3}, 8}, // order does not matter
        {{1, 2, 5}, 6},                           // gaps stay
        {{-4}, -3},
    };
    for (const auto &c : cases) {
        QList<Counted> records;
        ChunkedList<GameEvent> events;
        for (qint64 id : c.ids) {
            records.append(Counted{id});
            events.append(GameEvent{id, 1, 1, EventType::ftMade, 1, {}});
        }
        EXPECT_EQ(ids::nextId(records), c.next) << c.ids.size();
        EXPECT_EQ(ids::nextId(events), c.next) << c.ids.size();
    }
}

TEST(Ids, SharedIdStepsPastTakenIdsOfItsKindOnly) {
    const qint64 ms = 1700000000123;
    // With base = ms * 1000, draw 5 and base+5, base+6 taken, the search tries base+5, then
    // base+6, and stops at base+7; base+8 being taken changes nothing. Taken ids off that path,
    // such as base+4 and base+7 with draw 5, are ignored.
    const struct {
        int draw;
        QSet<qint64> taken;
        qint64 expected;
    } cases[] = {
        {0, {}, ms * 1000},
        {999, {}, ms * 1000 + 999},
        {5, {ms * 1000 + 5}, ms * 1000 + 6},
        {5, {ms * 1000 + 5, ms * 1000 + 6, ms * 1000 + 8}, ms * 1000 + 7},
        {999, {ms * 1000 + 999}, ms * 1000 + 1000}, // may run into the next millisecond
        {5, {ms * 1000 + 4, ms * 1000 + 7}, ms * 1000 + 5},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ids::sharedEntityId(ms, c.draw, c.taken), c.expected) << c.draw;
}

TEST(Ids, NewSharedIdComesFromTheClockAndAvoidsTheGivenRecords) {
    const qint64 before = QDateTime::currentMSecsSinceEpoch() * 1000;
    QList<Team> teams;
    for (int i = 0; i < 300; ++i) {
        const qint64 id = ids::newSharedEntityId(teams);
        EXPECT_FALSE(idsOf(teams).contains(id));
        teams.append(team(id, QStringLiteral("T")));
    }
    // The upper bound allows the largest draw, 999, plus one step past each of the 300 teams
    // added.
    const qint64 after = QDateTime::currentMSecsSinceEpoch() * 1000 + 999 + 300;
    for (const Team &t : teams) {
        EXPECT_GE(t.id, before);
        EXPECT_LE(t.id, after);
    }
}

// The largest id travels with the list through every kind of edit.
TEST(Ids, EventListKeepsItsLargestIdThroughEdits) {
    // Three full chunks' worth plus 10 elements. Ids are doubled, so the largest is 2n and the
    // runner-up 2n - 2, and odd ids such as 5 fit between.
    const qsizetype n = 3 * ChunkedList<GameEvent>::kChunkSize + 10;
    ChunkedList<GameEvent> base;
    for (qint64 id = 1; id <= n; ++id)
        base.append(GameEvent{id * 2, 1, 1, EventType::ftMade, 1, {}});
    ASSERT_EQ(base.maxId(), n * 2);

    const struct {
        const char *edit;
        std::function<void(ChunkedList<GameEvent> &)> apply;
        std::optional<qint64> maxId;
    } cases[] = {
        {"append smaller",
         [](auto &l) {
             l.append(GameEvent{5, 1, 1, EventType::ftMade, 1, {}});
         },
         n * 2},
        {"append larger",
         [](auto &l) {
             l.append(GameEvent{n * 9, 1, 1, EventType::ftMade, 1, {}});
         },
         n * 9},
        {"remove the largest",
         [](auto &l) { l.removeIf([&](const GameEvent &e) { return e.id == n * 2; }); }, n * 2 - 2},
        {"remove in the first chunk",
         [](auto &l) {
             l.removeAt({0, 3});
         },
         n * 2},
        {"remove the last two",
         [](auto &l) {
             // Drops ids 2n - 2 and 2n together, so the new largest is 2n - 4.
             l.removeAt({l.size() - 2, l.size() - 1});
         },
         n * 2 - 4},
        {"replace the largest with a small id",
         [](auto &l) {
             // Replacing the largest with a smaller id must lower the cached maximum, not only
             // raise it.
             l.replace(l.size() - 1, GameEvent{1, 1, 1, EventType::ftMade, 1, {}});
         },
         n * 2 - 2},
        {"replace with a larger id",
         [](auto &l) {
             l.replace(0, GameEvent{n * 5, 1, 1, EventType::ftMade, 1, {}});
         },
         n * 5},
        {"remove everything", [](auto &l) { l.removeIf([](const GameEvent &) { return true; }); },
         std::nullopt},
    };
    for (const auto &c : cases) {
        ChunkedList<GameEvent> edited = base;
        c.apply(edited);
        EXPECT_EQ(edited.maxId(), c.maxId) << c.edit;
        // Each case edits a copy, and the base must keep its own maximum.
        EXPECT_EQ(base.maxId(), n * 2) << c.edit;
        std::optional<qint64> scanned;
        // Seeded by the first id through value_or and left nullopt for an empty list, so it
        // compares equal to the nullopt case.
        for (const GameEvent &e : edited) scanned = std::max(scanned.value_or(e.id), e.id);
        EXPECT_EQ(edited.maxId(), scanned) << c.edit;
    }
}

TEST(Ids, RemoveAtDropsExactlyThosePositions) {
    ChunkedList<int> l;
    const int n = int(2 * ChunkedList<int>::kChunkSize + 5);
    for (int i = 0; i < n; ++i) l.append(i);
    const ChunkedList<int> before = l;
    // Positions refer to the list before removal. Dropping 1 and 1500 moves value 1499 to index
    // 1498 and value 1501 to index 1499.
    EXPECT_EQ(l.removeAt({1, 1500, qsizetype(n - 1)}), 3);
    EXPECT_EQ(l.size(), n - 3);
    EXPECT_EQ(l.at(0), 0);
    EXPECT_EQ(l.at(1), 2);
    EXPECT_EQ(l.at(1498), 1499);
    EXPECT_EQ(l.at(1499), 1501);
    EXPECT_EQ(l.last(), n - 2);
    EXPECT_EQ(before.size(), n);
    EXPECT_EQ(l.removeAt({}), 0);
}

} // namespace
