/*
 * Checks how calcPlaytimeSeconds credits seconds to the players of one game and how formatPlaytime
 * renders them. A table of cases varies the period durations, the substitutions and the period
 * count while the five starters stay fixed. The expected maps show a default of 600 s for each of
 * the first four periods and 300 s for each period beyond, with a substitution splitting its
 * period in half between the two players. Separate tests pin the empty result without starters,
 * the double credit for a repeated starter and the display strings.
 */
#include "core/utils/playtime_calculator.h"
#include "support/state_samples.h"

#include <gtest/gtest.h>

#include <map>

using namespace tessaly;
using namespace tessaly::samples;

namespace {

// Copies into std::map so the comparison goes by sorted keys, whatever order the OrderedMap holds,
// and gtest can print both sides on failure.
std::map<qint64, qint64> asStdMap(const OrderedMap<qint64, qint64> &m) {
    std::map<qint64, qint64> out;
    for (const auto &[k, v] : m) out[k] = v;
    return out;
}

constexpr qint64 kGame = 77;

} // namespace

TEST(Playtime, CreditsWholeAndHalfPeriods) {
    GameMap<QList<qint64>> starters;
    starters.insert(kGame, {1, 2, 3, 4, 5});
    GameMap<PeriodMap> firstPeriodShort;
    // Period 1 lasts 480 s and period 2's stored 0 falls back to 600, so four periods give 480 + 3
    // × 600 = 2280.
    firstPeriodShort.insert(kGame, PeriodMap{{1, 480}, {2, 0}});
    const auto all = [](qint64 s) {
        return std::map<qint64, qint64>{{1, s}, {2, s}, {3, s}, {4, s}, {5, s}};
    };

    struct Case {
        const char *name;
        GameMap<PeriodMap> durations;
        QList<Substitution> subs;
        qint64 periods;
        std::map<qint64, qint64> expected;
    };
    // Player 5 leaves halfway through period 2, giving 600 + 300 = 900; player 6 gets the other
    // 300 plus periods 3 and 4, giving 1500.
    std::map<qint64, qint64> oneSwap = all(2400);
    oneSwap[5] = 900;
    oneSwap[6] = 1500;
    std::map<qint64, qint64> outsider = all(2400);
    outsider[6] = 300 + 600; // half of period 3, then on court for period 4
    std::map<qint64, qint64> backAndForth = all(2400);
    backAndForth[5] = 2100; // out and back in during period 1: half of it
    backAndForth[6] = 300;  // in and out again during period 1: half of it

    const std::vector<Case> cases = {
        {"four quarters", {}, {}, 4, all(2400)},
        {"first quarter of 480 s, stored 0 ignored", firstPeriodShort, {}, 4, all(2280)},
        {"one overtime", {}, {}, 5, all(2700)},
        {"no periods still counts period 1", {}, {}, 0, all(600)},
        {"swap in period 2", {}, {substitution(1, kGame, 2, 5, 6)}, 4, oneSwap},
        {"outgoing player not on court", {}, {substitution(1, kGame, 3, 9, 6)}, 4, outsider},
        {"substitution in period 6 extends the game",
         {},
         {substitution(1, kGame, 6, 5, 6)},
         4,
         [&] {
             // Six periods run, so anyone on court throughout gets 4 × 600 + 2 × 300 = 3000;
             // player 5 keeps all of period 5 and half of period 6.
             auto m = all(3000);
             m[5] = 2400 + 300 + 150;
             m[6] = 150;
             return m;
         }()},
        {"other games' substitutions are ignored",
         {},
         {substitution(1, kGame + 1, 2, 5, 6)},
         4,
         all(2400)},
        {"out and back in the same period",
         {},
         {substitution(1, kGame, 1, 5, 6), substitution(2, kGame, 1, 6, 5)},
         4,
         backAndForth},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(asStdMap(calcPlaytimeSeconds(kGame, starters, c.durations, c.subs, c.periods)),
                  c.expected);
    }
}

TEST(Playtime, NothingIsKnownWithoutStarters) {
    GameMap<QList<qint64>> starters;
    starters.insert(kGame + 1, {1, 2, 3, 4, 5});
    EXPECT_TRUE(
        calcPlaytimeSeconds(kGame, starters, {}, {substitution(1, kGame, 1, 1, 6)}, 4).isEmpty());
}

TEST(Playtime, AStarterListedTwiceIsCreditedTwice) {
    GameMap<QList<qint64>> starters;
    starters.insert(kGame, {1, 1, 2, 3, 4});
    // One 600 s period is credited once per listing, giving 1200.
    EXPECT_EQ(calcPlaytimeSeconds(kGame, starters, {}, {}, 1).value(1), 1200);
}

// Nothing positive shows a dash, under a minute shows seconds only, whole minutes drop the
// seconds, and minutes never roll over into hours.
TEST(Playtime, FormatsSecondsForDisplay) {
    const std::vector<std::pair<qint64, QString>> cases = {
        {0, QStringLiteral("—")},
        {-5, QStringLiteral("—")},
        {45, "45s"},
        {59, "59s"},
        {60, "1m"},
        {61, "1m 1s"},
        {750, "12m 30s"},
        {3600, "60m"},
    };
    for (const auto &[seconds, text] : cases) EXPECT_EQ(formatPlaytime(seconds), text) << seconds;
}
