/*
 * Tests the pure helpers behind the training charts, on small hand-built sessions and measures
 * that all fall in March 2024. The helpers pick which exercises a team can chart and which one
 * comes first, build each roster player's series with its summary and date alignment, list
 * comparison candidates, and gate loads that finish out of order. Each check traces concrete
 * numbers through these helpers, with no store, server or clock involved.
 */
#include "presentation/training/logic/training_series.h"

#include <gtest/gtest.h>

namespace tessaly {
namespace {

namespace ts = trainingseries;

// The day is a day of March 2024, so tests compare sessions by day alone; kind defaults to
// "fisico" and team to 1.
TrainingSession session(qint64 id, int day, const char *kind = "fisico", qint64 team = 1,
                        std::optional<QString> note = std::nullopt) {
    return TrainingSession{id,           team, QDate(2024, 3, day), QString::fromLatin1(kind),
                           std::nullopt, note};
}
TrainingMeasure measure(qint64 id, qint64 sessionId, qint64 player, const char *exercise,
                        double value, std::optional<double> total = std::nullopt,
                        const char *cut = "") {
    // A measure's optional total makes its value a fraction; for example 3 of 10 is charted as 30.
    return TrainingMeasure{id,
                           sessionId,
                           player,
                           QString::fromLatin1(exercise),
                           value,
                           total,
                           QString::fromLatin1(cut),
                           std::nullopt};
}

TEST(TrainingSeries, AvailableExercisesAndTheMostMeasured) {
    const QList<TrainingSession> sessions{session(1, 1), session(2, 5, "quadra"),
                                          session(3, 9, "fisico", 2)};
    const QList<TrainingMeasure> measures{
        measure(1, 2, 10, "qdr_passe_peito", 1), measure(2, 2, 10, "qdr_cst_gancho", 3, 5),
        measure(3, 1, 10, "fis_estatura", 180),  measure(4, 1, 10, "fis_peso", 70),
        measure(5, 2, 10, "qdr_aaa", 1),         measure(6, 3, 10, "fis_envergadura", 1),
        measure(7, 1, 11, "fis_estatura", 170),
    };
    // Session 3 belongs to team 2, so fis_envergadura, measured only there, is left out of team
    // 1's list.
    const auto list = ts::availableExercises(1, sessions, measures);
    QStringList ids;
    for (const auto &e : list) ids << e.id;
    EXPECT_EQ(ids, (QStringList{"fis_peso", "fis_estatura", "qdr_cst_gancho", "qdr_aaa",
                                "qdr_passe_peito"}));
    EXPECT_EQ(list.last().label, QStringLiteral("Passe peito"));
    EXPECT_EQ(list.last().kind, QStringLiteral("quadra"));
    EXPECT_EQ(list.last().direction, TrainingDirection::neutro);

    // With no period every measure counts: fis_estatura has two measures, from players 10 and 11,
    // and every other exercise has one.
    EXPECT_EQ(ts::mostMeasured(list, 1, sessions, measures, std::nullopt).id,
              QStringLiteral("fis_estatura"));
    EXPECT_EQ(ts::mostMeasured(list, 1, sessions, measures,
                               TrainingPeriod{QDate(2024, 3, 4), QDate(2024, 3, 6)})
                  .id,
              QStringLiteral("qdr_cst_gancho"))
        << "a tie keeps the earlier one in the list";
    // A period holding no session leaves every count at zero, so the first exercise in the list is
    // returned.
    EXPECT_EQ(ts::mostMeasured(list, 1, sessions, measures,
                               TrainingPeriod{QDate(2025, 1, 1), QDate(2025, 1, 2)})
                  .id,
              QStringLiteral("fis_peso"));
}

TEST(TrainingSeries, SeriesAlignmentAndSummaries) {
    // Player 12 is on team 2 and is dropped, leaving two players with ana first.
    const QList<Player> roster =
        ts::reportRoster({Player{11, 1, QStringLiteral("bia"), std::nullopt, std::nullopt},
                          Player{10, 1, QStringLiteral("ana"), 5, std::nullopt},
                          Player{12, 2, QStringLiteral("outra"), 1, std::nullopt}},
                         1);
    ASSERT_EQ(roster.size(), 2);
    EXPECT_EQ(roster[0].id, 10);
    const QList<TrainingSession> sessions{session(1, 1, "quadra", 1, QStringLiteral(" vento ")),
                                          session(2, 5, "quadra"), session(3, 9, "quadra")};
    // Player 99 is not in the roster and qdr_5_cantos_3pt is another exercise, so neither reaches
    // the series built below.
    const QList<TrainingMeasure> measures{
        measure(30, 3, 10, "qdr_lance_livre_30", 6, 10),
        measure(10, 1, 10, "qdr_lance_livre_30", 3, 10),
        measure(21, 2, 11, "qdr_lance_livre_30", 9, 10),
        measure(20, 2, 11, "qdr_lance_livre_30", 5, 10),
        measure(11, 1, 10, "qdr_5_cantos_3pt", 1, 5, "frente"),
        measure(12, 1, 99, "qdr_lance_livre_30", 1, 2),
    };
    const auto exercise = *trainingExercise(QStringLiteral("qdr_lance_livre_30"));
    const auto days = ts::sessionDates(1, sessions, std::nullopt);
    const auto series = ts::buildSeries(roster, std::nullopt, days, ts::sessionNotes(sessions),
                                        measures, exercise, {});
    ASSERT_EQ(series.size(), 2);
    EXPECT_TRUE(ts::isPercentList(series));
    EXPECT_EQ(series[0].points.size(), 2);
    EXPECT_EQ(series[0].points[0].note, QStringLiteral("vento"));
    // Player 10 goes from 3/10 on day 1 to 6/10 on day 9, which is 30 to 60, so delta is 30
    // percentage points.
    EXPECT_DOUBLE_EQ(series[0].summary.delta, 30);
    EXPECT_EQ(series[0].summary.improved, true);
    EXPECT_EQ(series[1].points[0].id, 20) << "same day: by measure id";

    // Day 1 has no mark for player 11, so the first value stays empty rather than being filled
    // from a later day.
    const QList<QDate> axis{QDate(2024, 3, 1), QDate(2024, 3, 5), QDate(2024, 3, 9)};
    EXPECT_EQ(series[1].alignedValues(axis),
              (QList<std::optional<double>>{std::nullopt, 90.0, 90.0}))
        << "the larger measure id of a day wins, and the last mark is carried";
    // An axis sharing no date with the series gives an empty list, not a list of empty values.
    EXPECT_TRUE(series[1].alignedValues({QDate(2020, 1, 1)}).isEmpty());

    const auto one = ts::buildSeries(roster, 11, days, {}, measures, exercise, {});
    ASSERT_EQ(one.size(), 1);
    EXPECT_EQ(one[0].player.id, 11);
    // The period from the 2nd to the 4th holds none of the three session days, so no series is
    // built.
    EXPECT_TRUE(
        ts::buildSeries(
            roster, std::nullopt,
            ts::sessionDates(1, sessions, TrainingPeriod{QDate(2024, 3, 2), QDate(2024, 3, 4)}), {},
            measures, exercise, {})
            .isEmpty());
}

TEST(TrainingSeries, ComparisonCandidatesAndLoadGate) {
    const auto a = *trainingExercise(QStringLiteral("fis_envergadura"));
    const auto b = *trainingExercise(QStringLiteral("fis_alcance_pe"));
    const auto c = *trainingExercise(QStringLiteral("fis_estatura"));
    // Only b remains: a, the exercise being compared, and c are both excluded.
    const auto candidates = ts::candidatosComparacao({a, b, c}, a);
    ASSERT_EQ(candidates.size(), 1);
    EXPECT_EQ(candidates[0].id, b.id);

    TrainingLoadGate gate;
    // Each begin hands out a new token and makes that team the current one, so both the team and
    // the token must match.
    const quint64 teamA = gate.begin(1);
    const quint64 teamB = gate.begin(2);
    EXPECT_FALSE(gate.isCurrent(teamA, 1)) << "a slow answer for an earlier team is dropped";
    EXPECT_TRUE(gate.isCurrent(teamB, 2));
    const quint64 again = gate.begin(2);
    EXPECT_FALSE(gate.isCurrent(teamB, 2)) << "only the newest load of a team is applied";
    EXPECT_TRUE(gate.isCurrent(again, 2));
}

} // namespace
} // namespace tessaly
