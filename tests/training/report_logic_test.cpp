// The figures and texts of the evolution report over a small fixed history.
#include "presentation/training/logic/training_document.h"
#include "presentation/training/logic/training_report_logic.h"

#include <gtest/gtest.h>

namespace tessaly {
namespace {

namespace tr = trainingreport;

const QString kJump = QStringLiteral("fis_salto_vertical_parado"); // cm, 1 decimal, higher
const QString kSprint = QStringLiteral("fis_velocidade_20m");      // s, 2 decimals, lower
const QString kWeight = QStringLiteral("fis_peso");                // kg, 1 decimal, neutral
const QString kFree = QStringLiteral("qdr_lance_livre_30");        // hits of attempts

// Dereferences the catalogue lookup without a check, so every id passed here must name an exercise
// the catalogue knows.
TrainingExercise ex(const QString &id) { return *trainingExercise(id); }

// Builds one point on the given day of March 2024. The total is set only for hit-count exercises
// such as kFree, where value is the number of hits out of total.
EvolutionPoint pt(int day, double value, qint64 id, std::optional<double> total = std::nullopt) {
    return EvolutionPoint{QDate(2024, 3, day), value, total, id, std::nullopt};
}

// Wraps the points into a series with its summary computed for the exercise's direction. The
// summary is dereferenced, so the points must be ones summarizeTrainingEvolution accepts; every
// call here passes at least one point.
TrainingPlayerSeries seriesOf(const Player &player, const QString &exercise,
                              QList<EvolutionPoint> points) {
    return TrainingPlayerSeries{player, std::nullopt, points,
                                *summarizeTrainingEvolution(points, ex(exercise).direction)};
}

// ana has jersey 7 and a two-word name, which the labels show as "Ana Souza (#7)". bia has no
// jersey and shows as plain "Bia".
const Player ana{10, 1, QStringLiteral("ana souza"), 7, std::nullopt};
const Player bia{11, 1, QStringLiteral("bia"), std::nullopt, std::nullopt};
const Player cris{12, 1, QStringLiteral("cris"), 3, std::nullopt};

TEST(TrainingReportChart, OneSeriesIsScaledToItsBestMark) {
    struct Case {
        QString exercise;
        QList<std::optional<qint64>> heights;
        QStringList axis;
        bool lowerNote;
    };
    // With marks 60, 62 and 65 the axis runs from 59 to 65 in steps of 2, and the best mark sits
    // at height 10000. So 60 maps to (60-59)/(65-59)*10000 ≈ 1667 and 62 maps to 3/6*10000 = 5000.
    // Axis labels are listed from the top down.
    const QList<Case> cases{
        {kJump, {1667, 5000, 10000}, {"65,0", "63,0", "61,0", "59,0"}, false},
    };
    for (const Case &c : cases) {
        const auto s = seriesOf(ana, c.exercise, {pt(1, 60, 1), pt(2, 62, 2), pt(3, 65, 3)});
        const auto dates = tr::dateAxis({s});
        const auto plot = tr::TrainingChartPlot::build(ex(c.exercise), {s}, dates);
        ASSERT_EQ(plot.series.size(), 1);
        EXPECT_EQ(plot.series[0].label, QStringLiteral("Ana Souza (#7)"));
        EXPECT_EQ(plot.series[0].values, c.heights) << c.exercise.toStdString();
        EXPECT_EQ(plot.axisLabels, c.axis);
        EXPECT_EQ(plot.unitCaption, QStringLiteral("cm"));
        EXPECT_EQ(plot.gridText, QStringLiteral("2 cm"));
        // The range is given top first: 10000 is the best mark and 0 is the axis floor.
        EXPECT_EQ(plot.range, (ChartValueRange{10000, 0}));
        // valueLabels maps a drawn height back to the text of its mark, here height 5000 to 62,0
        // cm.
        EXPECT_EQ(plot.valueLabels.value(5000), QStringLiteral("62,0 cm"));
        EXPECT_EQ(tr::chartNote(ex(c.exercise), {s}, plot),
                  QStringLiteral("O topo do gráfico é a melhor marca do período · cada faixa da "
                                 "grade vale 2 cm."));
    }
}

TEST(TrainingReportChart, LowerIsBetterTwoAthletesAndOddCases) {
    // Lower is better: the lowest mark sits on top and the labels run upward.
    const auto sprint = seriesOf(ana, kSprint, {pt(1, 6.0, 1), pt(2, 6.2, 2), pt(3, 6.5, 3)});
    // 6.0 is the lowest and best time, so it gets the top height 10000. Its labels go from 6,00 up
    // to 6,60 in steps of 0,20.
    const auto plot = tr::TrainingChartPlot::build(ex(kSprint), {sprint}, tr::dateAxis({sprint}));
    EXPECT_EQ(plot.series[0].values.first(), 10000);
    EXPECT_EQ(plot.axisLabels, (QStringList{"6,00", "6,20", "6,40", "6,60"}));
    EXPECT_TRUE(tr::chartNote(ex(kSprint), {sprint}, plot)
                    .contains(QStringLiteral("menor é melhor, então a curva sobe quando a "
                                             "marca cai")));

    // The same mark three times: the step comes from the magnitude.
    EXPECT_DOUBLE_EQ(tr::gridStep(1, 0, 180), 2);
    // Two athletes: odd heights for the second, no axis labels, the last mark carried.
    const auto a = seriesOf(ana, kJump, {pt(1, 60, 1), pt(3, 62, 3)});
    // bia has no measure on day 1 and two on day 2 (ids 2 and 4). Her first slot on the shared
    // date axis is empty, and her day-2 slot shows 51, the measure with the larger id.
    const auto b = seriesOf(bia, kJump, {pt(2, 50, 2), pt(2, 51, 4), pt(3, 52, 5)});
    const auto dates = tr::dateAxis({a, b});
    const auto two = tr::TrainingChartPlot::build(ex(kJump), {a, b}, dates);
    // With two series the top reaches 20001 instead of 10000, and every height of bia's series is
    // odd.
    EXPECT_EQ(two.range.hi, 20001);
    // Shared axis labels and the unit caption are dropped because each curve is scaled to its own
    // best mark.
    EXPECT_TRUE(two.axisLabels.isEmpty());
    EXPECT_TRUE(two.unitCaption.isEmpty());
    EXPECT_FALSE(two.series[1].values[0].has_value()) << "not measured yet on the first day";
    EXPECT_EQ(*two.series[1].values[1] % 2, 1);
    // ana has no mark on day 2, so her height there repeats her day-1 height.
    EXPECT_EQ(two.series[0].values[1], two.series[0].values[0]) << "the last mark is kept";
    EXPECT_EQ(two.valueLabels.value(*two.series[1].values[1]), QStringLiteral("51,0 cm"))
        << "the later measure of a day wins";
    // The note names each case this plot hit: tops per athlete, carried marks and a day with two
    // trainings.
    const QString note = tr::chartNote(ex(kJump), {a, b}, two);
    EXPECT_TRUE(note.startsWith(QStringLiteral("O topo de cada curva é a melhor marca do próprio "
                                               "atleta")));
    EXPECT_TRUE(note.contains(QStringLiteral("sem medição na data, a última marca é mantida")));
    EXPECT_TRUE(note.contains(QStringLiteral("dois treinos no mesmo dia")));
    // A neutral exercise reads "maior marca"; equal labels get a number.
    const auto w = seriesOf(ana, kWeight, {pt(1, 70, 1), pt(2, 71, 2)});
    // twin has the same player as w, so its label gets " (2)" to tell the two curves apart.
    const auto twin = seriesOf(ana, kWeight, {pt(1, 60, 3), pt(2, 61, 4)});
    // The date axis is built from w alone; twin's points fall on the same two days.
    const auto neutral = tr::TrainingChartPlot::build(ex(kWeight), {w, twin}, tr::dateAxis({w}));
    EXPECT_EQ(neutral.series[1].label, QStringLiteral("Ana Souza (#7) (2)"));
    EXPECT_TRUE(tr::chartNote(ex(kWeight), {w}, neutral).contains(QStringLiteral("maior marca")));
    // Hits of attempts: percentages.
    const auto hits = seriesOf(ana, kFree, {pt(1, 5, 1, 10), pt(2, 7, 2, 10)});
    // The hits 5/10 and 7/10 are plotted as 50% and 70%. The 70% is the best mark and sits at
    // height 10000.
    const auto pct = tr::TrainingChartPlot::build(ex(kFree), {hits}, tr::dateAxis({hits}));
    EXPECT_EQ(pct.unitCaption, QStringLiteral("%"));
    EXPECT_EQ(pct.valueLabels.value(10000), QStringLiteral("70%"));
    EXPECT_TRUE(pct.gridText.endsWith(u'%'));
}

TEST(TrainingReportChart, DateLabelPicks) {
    struct Case {
        int count, most;
        QList<int> picks;
    };
    // Each case gives a date count, the most labels allowed, and the indexes picked. For 10 dates
    // with at most 5 labels the picks are 0, 3, 6 and 9. For 11 dates they are 1, 4, 7 and 10, so
    // the last date is still picked. A most of 0, or a count within the most, keeps every date.
    for (const Case &c : QList<Case>{{10, 5, {0, 3, 6, 9}},
                                     {11, 5, {1, 4, 7, 10}},
                                     {1, 5, {0}},
                                     {2, 0, {0, 1}},
                                     {3, 10, {0, 1, 2}}})
        EXPECT_EQ(tr::datePicks(c.count, c.most), c.picks) << c.count << " dates";
    // stepDecimals gives the decimals a grid step needs: 0 for a step of 2 and 2 for a step of
    // 0.05.
    EXPECT_EQ(tr::stepDecimals(2), 0);
    EXPECT_EQ(tr::stepDecimals(0.05), 2);
    EXPECT_DOUBLE_EQ(tr::gridStep(1, 5, 65), 2);
    EXPECT_DOUBLE_EQ(tr::gridStep(2, 0.5, 6.5), 0.2);
}

TEST(TrainingReportTexts, MarksAndChanges) {
    struct Case {
        QString exercise;
        bool percent;
        double a, b;
        QString text;
    };
    // deltaExibido computes a minus b, keeping the sign even for a lower-is-better time, and
    // formatDelta writes it with the exercise's decimals and unit. For 10.251 and 10.249 the
    // difference is 0.002, which rounds to 0,00 at two decimals and gets no sign. For percent
    // exercises the change is in percentage points, so 70 and 50 give +20 p.p.
    for (const Case &c : QList<Case>{{kSprint, false, 10.30, 10.25, "+0,05 s"},
                                     {kSprint, false, 10.251, 10.249, "0,00 s"},
                                     {kWeight, false, 72.4, 71.0, "+1,4 kg"},
                                     {kWeight, false, 71.0, 72.4, "-1,4 kg"},
                                     {kFree, true, 70, 50, "+20 p.p."}})
        EXPECT_EQ(tr::formatDelta(ex(c.exercise), c.percent,
                                  tr::deltaExibido(ex(c.exercise), c.percent, c.a, c.b)),
                  c.text);
    // A hit point prints hits, attempts and the rate: 7 of 10 is 70%.
    EXPECT_EQ(tr::formatPoint(ex(kFree), pt(1, 7, 1, 10)), QStringLiteral("7/10 (70%)"));
    EXPECT_EQ(tr::playerLabel(bia), QStringLiteral("Bia"));
    // An empty qualifier leaves the title as the bare exercise label.
    EXPECT_EQ(tr::exerciseTitle(ex(kWeight), QString()), ex(kWeight).label);
}

TEST(TrainingReportSummary, TeamAndAthleteTiles) {
    const auto up = seriesOf(ana, kJump, {pt(1, 60, 1), pt(3, 62, 2)});
    const auto down = seriesOf(bia, kJump, {pt(1, 50, 3), pt(3, 49, 4)});
    const auto once = seriesOf(cris, kJump, {pt(2, 55, 5)});
    // Session 6 belongs to team 2, so team 1 counts five sessions: two on court and three
    // physical.
    const QList<TrainingSession> sessions{
        {1, 1, QDate(2024, 3, 1), QStringLiteral("quadra"), {}, {}},
        {2, 1, QDate(2024, 3, 2), QStringLiteral("quadra"), {}, {}},
        {3, 1, QDate(2024, 3, 3), QStringLiteral("fisico"), {}, {}},
        {4, 1, QDate(2024, 3, 4), QStringLiteral("fisico"), {}, {}},
        {5, 1, QDate(2024, 3, 5), QStringLiteral("fisico"), {}, {}},
        {6, 2, QDate(2024, 3, 5), QStringLiteral("fisico"), {}, {}}};
    const auto volume = tr::volumeTile(1, sessions, std::nullopt);
    ASSERT_TRUE(volume);
    EXPECT_EQ(volume->value, QStringLiteral("5"));
    EXPECT_EQ(volume->note, QStringLiteral("2 de quadra · 3 físico"));
    // Between 3 and 9 March only the three physical sessions remain. A single kind is named alone,
    // without a count.
    EXPECT_EQ(
        tr::volumeTile(1, sessions, TrainingPeriod{QDate(2024, 3, 3), QDate(2024, 3, 9)})->note,
        QStringLiteral("físico"));
    // Team 3 has no sessions, so no tile is returned at all.
    EXPECT_FALSE(tr::volumeTile(3, sessions, std::nullopt));

    struct Row {
        QString label, value;
        tr::TrainingTone tone;
    };
    // Compares tiles to rows in order, so any tile added, dropped or moved fails the size or label
    // check.
    const auto check = [](const QList<tr::TrainingStatTile> &tiles, const QList<Row> &rows) {
        ASSERT_EQ(tiles.size(), rows.size());
        for (qsizetype i = 0; i < rows.size(); ++i) {
            EXPECT_EQ(tiles[i].label, rows[i].label);
            EXPECT_EQ(tiles[i].value, rows[i].value) << rows[i].label.toStdString();
            EXPECT_EQ(tiles[i].tone, rows[i].tone) << rows[i].label.toStdString();
        }
    };
    using T = tr::TrainingTone;
    // up rises from 60 to 62, down falls from 50 to 49, and once has a single mark, so each one
    // lands in exactly one count. The volume tile that is passed in comes last.
    check(tr::teamTiles(ex(kJump), {up, down, once}, volume), {{"Atletas", "3", T::none},
                                                               {"Só 1 medição", "1", T::none},
                                                               {"Melhoraram", "1", T::success},
                                                               {"Pioraram", "1", T::danger},
                                                               {"Treinos", "5", T::none}});
    const auto w = seriesOf(ana, kWeight, {pt(1, 70, 1), pt(3, 71, 2)});
    // A neutral exercise has no better or worse side, so only the athlete count and the
    // single-measure count appear. No training tile is added when volume is empty.
    check(tr::teamTiles(ex(kWeight), {w, seriesOf(bia, kWeight, {pt(1, 60, 3)})}, std::nullopt),
          {{"Atletas", "2", T::none}, {"Só 1 medição", "1", T::none}});

    // Four marks over three days, two of them on day 2.
    const auto four =
        seriesOf(ana, kJump, {pt(1, 60, 1), pt(2, 61, 2), pt(2, 62, 3), pt(3, 64, 4)});
    const auto tiles = tr::singleTiles(ex(kJump), four);
    // The mean (60+61+62+64)/4 = 61.75 shows as 61,8. The spread matches the population standard
    // deviation, sqrt(8.75/4) ≈ 1.48, shown as ± 1,5.
    check(tiles, {{"Primeira", "60,0 cm", T::none},
                  {"Última", "64,0 cm", T::none},
                  {"Variação", "+4,0 cm", T::success},
                  {"Média", "61,8 cm", T::none},
                  {"Regularidade", "± 1,5 cm", T::none},
                  {"Melhor marca", "64,0 cm", T::none},
                  {"Pior marca", "60,0 cm", T::none}});
    // The change tile's note counts measures and distinct days.
    EXPECT_EQ(tiles[2].note, QStringLiteral("4 medições em 3 dias"));
    // With one mark there is no change to show, no spread and no worst-mark tile, so five tiles
    // remain.
    check(tr::singleTiles(ex(kJump), once), {{"Primeira", "55,0 cm", T::none},
                                             {"Última", "55,0 cm", T::none},
                                             {"Variação", "—", T::none},
                                             {"Média", "55,0 cm", T::none},
                                             {"Melhor marca", "55,0 cm", T::none}});
    // One measure gives the single-measure chip. A neutral exercise gets a chip that names it and
    // says it is only followed.
    EXPECT_EQ(tr::chipLabel(ex(kJump), once), QStringLiteral("Só 1 medição"));
    EXPECT_EQ(tr::chipLabel(ex(kWeight), w),
              ex(kWeight).label + QStringLiteral(" não tem lado bom: é acompanhamento"));
    // A change under the shown decimals still counts.
    const auto tiny = seriesOf(ana, kJump, {pt(1, 60.0, 1), pt(2, 60.01, 2)});
    // 60.0 to 60.01 shows as 0,0 cm at one decimal, yet the tone and the chip still read it as an
    // improvement.
    EXPECT_EQ(tr::singleTiles(ex(kJump), tiny)[2].value, QStringLiteral("0,0 cm"));
    EXPECT_EQ(tr::singleTiles(ex(kJump), tiny)[2].tone, T::success);
    EXPECT_EQ(tr::chipLabel(ex(kJump), tiny), QStringLiteral("Melhorou"));

    struct Grid {
        double width;
        int count, columns;
    };
    // Column counts for a width and a tile count: five tiles at 1000 px use five columns and at
    // 600 px use three. Two tiles use two columns, and 100 px leaves one.
    for (const Grid &g : QList<Grid>{{1000, 5, 5}, {600, 5, 3}, {1000, 2, 2}, {100, 3, 1}})
        EXPECT_EQ(tr::tileColumns(g.width, g.count), g.columns) << g.width;
}

TEST(TrainingReportSummary, DerivedMetricsFromTheLatestUncutMeasures) {
    const QList<TrainingSession> sessions{
        {1, 1, QDate(2024, 3, 1), QStringLiteral("fisico"), {}, {}},
        {2, 1, QDate(2024, 3, 5), QStringLiteral("fisico"), {}, {}}};
    // The fields start with id, session, player, exercise and value. Measure 5 carries a text in a
    // later field, which the test's comment calls cut.
    const QList<TrainingMeasure> measures{
        {1, 1, 10, kWeight, 80, {}, {}, {}},
        {2, 2, 10, kWeight, 70, {}, {}, {}},
        {3, 2, 10, kWeight, 72, {}, {}, {}}, // same day, larger id wins
        {4, 1, 10, QStringLiteral("fis_estatura"), 180, {}, {}, {}},
        {5, 2, 10, QStringLiteral("fis_estatura"), 190, {}, QStringLiteral("x"), {}}, // cut
    };
    // Player 10's latest value per exercise; an empty period means all dates.
    const auto latest = tr::latestByExercise(10, sessions, measures, std::nullopt);
    // Measures 2 and 3 share session 2, so the larger id's 72 wins over 70.
    EXPECT_DOUBLE_EQ(latest.values.value(kWeight), 72);
    // The cut height of 190 is passed over, leaving 180 from the first session.
    EXPECT_DOUBLE_EQ(latest.values.value(QStringLiteral("fis_estatura")), 180);
    const auto tiles = tr::derivedTiles(latest);
    ASSERT_FALSE(tiles.isEmpty());
    EXPECT_EQ(tiles[0].label, QStringLiteral("IMC"));
    // IMC is 72 / 1.80² = 72 / 3.24 ≈ 22.2. Only the first four characters are checked.
    EXPECT_EQ(tiles[0].value.left(4), QStringLiteral("22,2"));
    // The date is 01/03/24, the date of the 180 height, which is the older of the two values used.
    EXPECT_TRUE(tiles[0].note.endsWith(QStringLiteral(" · desde 01/03/24")));
    // Player 11 has no measures, so no derived tile is built.
    EXPECT_TRUE(
        tr::derivedTiles(tr::latestByExercise(11, sessions, measures, std::nullopt)).isEmpty());
}

TEST(TrainingReportTable, TeamAndAthleteViews) {
    const auto slower = seriesOf(ana, kSprint, {pt(1, 10.25, 1), pt(2, 10.30, 2)});
    const auto faster = seriesOf(bia, kSprint, {pt(1, 11.0, 3), pt(2, 10.5, 4)});
    // The last flag picks the wide form, with count, first mark and a trend column.
    const auto wide = tr::teamTable(ex(kSprint), {slower, faster}, true);
    EXPECT_EQ(wide.headers,
              (QStringList{"Atleta", "Med.", "Primeira", "Última", "Variação", QString()}));
    // bia's time fell by 0,5 s, so she leads. ana's rose by 0,05 s, and her row is toned danger
    // because lower is better.
    EXPECT_EQ(wide.rows[0][0], QStringLiteral("Bia")) << "the largest drop of a time first";
    EXPECT_EQ(wide.rows[1][4], QStringLiteral("+0,05 s"));
    EXPECT_EQ(wide.rowTones[1], tr::TrainingTone::danger);
    // Variação (index 4) is the coloured column, and the untitled last header (index 5) holds the
    // trend.
    EXPECT_EQ(wide.colorColumn, 4);
    EXPECT_EQ(wide.trendColumn, 5);
    // The narrow form keeps only the name, the last mark and the change, with no trend column.
    const auto narrow = tr::teamTable(ex(kSprint), {slower}, false);
    EXPECT_EQ(narrow.headers, (QStringList{"Atleta", "Última", "Variação"}));
    EXPECT_FALSE(narrow.trendColumn);
    const auto neutral = tr::teamTable(ex(kWeight),
                                       {seriesOf(cris, kWeight, {pt(1, 71, 1), pt(2, 72.4, 2)}),
                                        seriesOf(bia, kWeight, {pt(1, 1, 3)})},
                                       true);
    // With a neutral exercise the rows go by label, so Bia precedes Cris, and no column is
    // coloured.
    EXPECT_EQ(neutral.rows[0][0], QStringLiteral("Bia")) << "by label";
    // Bia has one measure, so her change is a dash.
    EXPECT_EQ(neutral.rows[0][4], QStringLiteral("—"));
    EXPECT_EQ(neutral.rows[1][4], QStringLiteral("+1,4 kg"));
    EXPECT_FALSE(neutral.colorColumn);

    auto noted = seriesOf(ana, kFree, {pt(1, 5, 1, 10), pt(2, 7, 2, 10)});
    noted.points[1].note = QStringLiteral("chuva");
    // Athlete rows hold the date, the formatted point and the change from the previous point. A
    // point's note goes under its date after a line break.
    const auto athlete = tr::athleteTable(ex(kFree), noted);
    EXPECT_EQ(athlete.rows[0], (QStringList{"01/03/24", "5/10 (50%)", "—"}));
    EXPECT_EQ(athlete.rows[1], (QStringList{"02/03/24\nchuva", "7/10 (70%)", "+20 p.p."}));
    EXPECT_EQ(athlete.rowTones[1], tr::TrainingTone::success);
    // The hint names "Variação", the last titled column, because the final header is empty.
    EXPECT_EQ(tr::swipeHint(wide.headers),
              QStringLiteral("Arraste a tabela para o lado para ver \"Variação\". A coluna atleta "
                             "fica fixa."));
}

TEST(TrainingReportIndexTest, AnswersAreKeptWhileTheListsAreTheSame) {
    const QList<TrainingSession> sessions{
        {1, 1, QDate(2024, 3, 1), QStringLiteral("fisico"), {}, {}}};
    QList<TrainingMeasure> measures{{1, 1, 10, kJump, 60, {}, {}, {}}};
    TrainingReportIndex index;
    // reset hands the index team 1's sessions and measures. series then answers for a roster and
    // the exercise, with the other filters left empty.
    index.reset(1, sessions, measures);
    const QList<Player> roster{ana};
    const auto first = index.series(roster, std::nullopt, std::nullopt, ex(kJump), {}, {});
    ASSERT_EQ(first.size(), 1);
    // A new list (a reload) is another identity: the answers are built again.
    QList<TrainingMeasure> reloaded = measures;
    // reloaded is a separate list with one more measure, so after reset the series has two points.
    reloaded.append({2, 1, 10, kJump, 61, {}, {}, {}});
    index.reset(1, sessions, reloaded);
    EXPECT_EQ(index.series(roster, std::nullopt, std::nullopt, ex(kJump), {}, {})[0].points.size(),
              2);
    // A renamed athlete is drawn with the new name.
    Player renamed = ana;
    // Only the nickname changes and no reset is called, yet the answer carries the new name.
    renamed.nickname = QStringLiteral("aninha");
    EXPECT_EQ(
        index.series({renamed}, std::nullopt, std::nullopt, ex(kJump), {}, {})[0].player.nickname,
        QStringLiteral("aninha"));
}

TEST(TrainingDocument, SummaryTableAndFileName) {
    const Team team{1, QStringLiteral("Águias do Sul"), std::nullopt};
    // Starts with no series and no player; later cases replace the exercise, the series and the
    // player.
    TrainingDocumentInput in{ex(kWeight),  {},   std::nullopt,     {},
                             std::nullopt, team, QDate(2024, 4, 1)};
    in.series = {seriesOf(ana, kWeight, {pt(1, 70, 1), pt(2, 71, 2)})};
    // The team name is upper-cased, and one series reads as a singular "atleta".
    EXPECT_EQ(trainingDocumentSummary(in),
              QStringLiteral("ÁGUIAS DO SUL tem 1 atleta com medição de ") + ex(kWeight).label +
                  QStringLiteral(" em todo o período."));
    // A team table for a neutral exercise has five columns. For the jump the last column is
    // "Sentido".
    EXPECT_EQ(trainingDocumentTable(in).columns.size(), 5);

    in.exercise = ex(kJump);
    // Two single-mark series: nobody improved or worsened, and both count as having one measure.
    in.series = {seriesOf(ana, kJump, {pt(1, 60, 1)}), seriesOf(bia, kJump, {pt(1, 50, 2)})};
    EXPECT_TRUE(trainingDocumentSummary(in).endsWith(
        QStringLiteral("0 melhoraram e 0 pioraram entre a primeira e a última marca. 2 têm uma "
                       "medição só e não entram na comparação.")));
    EXPECT_EQ(trainingDocumentTable(in).columns.last(), QStringLiteral("Sentido"));

    // Setting a player switches the summary and the table to that athlete.
    in.player = ana;
    in.series = {seriesOf(ana, kJump, {pt(1, 60, 1)})};
    EXPECT_EQ(trainingDocumentSummary(in),
              QStringLiteral("Ana Souza (#7) tem 1 medição de ") + ex(kJump).label +
                  QStringLiteral(" em todo o período. Melhor marca: 60,0 cm em 01/03/2024. Média "
                                 "de 60,0 cm."));
    // The document writes a plain hyphen for the first row's change, where the screen table shows
    // an em dash.
    EXPECT_EQ(trainingDocumentTable(in).rows, (QList<QStringList>{{"01/03/24", "60,0 cm", "-"}}));

    struct Name {
        QString text, slug;
    };
    // Accents are dropped, letters lower-cased, and runs of other characters joined into one
    // underscore, with none left at either end. A name with nothing left falls back to "treino". A
    // combining accent after "a" is dropped just like a precomposed one.
    for (const Name &n : QList<Name>{{"Águias do Sul", "aguias_do_sul"},
                                     {"  ##  ", "treino"},
                                     {"São João / B", "sao_joao_b"},
                                     {"a\u0301b", "ab"}})
        EXPECT_EQ(tr::fileSlug(n.text), n.slug) << n.text.toStdString();
    // The name is "treino_", then the exercise id, an underscore and the team slug, then ".pdf".
    EXPECT_EQ(tr::trainingDocumentFileName(*trainingExercise(kJump), team, std::nullopt),
              QStringLiteral("treino_fis_salto_vertical_parado_aguias_do_sul.pdf"));
    // A 300-character name; the result is held to kPdfFileNameMaxLength plus the four characters
    // of ".pdf".
    const Team longName{2, QString(300, u'x'), std::nullopt};
    EXPECT_LE(tr::trainingDocumentFileName(ex(kJump), longName, std::nullopt).size(),
              kPdfFileNameMaxLength + 4);
}

} // namespace
} // namespace tessaly
