// The pure parts of the report kit: chart geometry and scales, chips, tiles, switches,
// the date range rule and the statistic breakdowns.
#include "presentation/kit/logic/chart_geometry.h"
#include "presentation/reports/logic/report_kit_logic.h"
#include "presentation/reports/logic/report_view_models.h"

#include "core/theme/app_theme.h"

#include <gtest/gtest.h>

using namespace tessaly;

namespace {

using Values = QList<std::optional<qint64>>;

// Builds a stats line holding only its game and player; every count keeps its default, which the
// tests below treat as nothing recorded (line(3) yields no metrics at all).
PlayerGameStats line(qint64 game, qint64 player = 1) {
    PlayerGameStats s;
    s.gameId = game;
    s.playerId = player;
    return s;
}

} // namespace

// Each case pairs a window width, a series count and the labels flag with the expected paddings
// and aspect ratio; right and top paddings stay 14 and 18 in every case.
TEST(ChartGeometry, PaddingsAndProportionByWindowAndSeries) {
    struct Case {
        double width;
        int series;
        bool labels;
        double left, bottom, ratio;
    };
    const Case cases[] = {
        {800, 1, false, 42, 22, 186.0 / 109.0},
        {800, 3, true, 48, 40, 186.0 / 109.0},
        {900, 1, true, 52, 40, 170.0 / 63.0},
        {1280, 2, false, 58, 22, 170.0 / 63.0},
    };
    for (const Case &c : cases) {
        const ChartGeometry g = chartGeometryFor(c.width, c.series, c.labels);
        EXPECT_EQ(g.leftPadding, c.left) << c.width << " " << c.series;
        EXPECT_EQ(g.bottomPadding, c.bottom);
        EXPECT_DOUBLE_EQ(g.aspectRatio, c.ratio);
        EXPECT_EQ(g.rightPadding, 14);
        EXPECT_EQ(g.topPadding, 18);
    }
}

// The plot spans x 52 to 492 (left 52, width 440).
TEST(ChartGeometry, PointPositionsForOneTwoAndTwelvePoints) {
    ChartPlot plot;
    plot.left = 52;
    plot.width = 440;
    plot.height = 120;
    // A lone point sits in the middle, 52 + 440 / 2; two points take both ends; twelve points are
    // 440 / 11 = 40 apart.
    EXPECT_DOUBLE_EQ(chartXAt(plot, 0, 1), 52 + 220);
    EXPECT_DOUBLE_EQ(chartXAt(plot, 0, 2), 52);
    EXPECT_DOUBLE_EQ(chartXAt(plot, 1, 2), 492);
    for (int j = 0; j < 12; ++j) EXPECT_DOUBLE_EQ(chartXAt(plot, j, 12), 52 + j * 40.0);
    // The pointer snaps to the nearest position; outside the plot nothing is chosen.
    EXPECT_EQ(chartSnapIndex(plot, 100, 1), 0);
    // The midpoint between point 0 at 52 and point 1 at 92 is 72, so 71 snaps to 0 and 73 to 1.
    EXPECT_EQ(chartSnapIndex(plot, 71, 12), 0);
    EXPECT_EQ(chartSnapIndex(plot, 73, 12), 1);
    EXPECT_EQ(chartSnapIndex(plot, 492, 12), 11);
    // 40 lies left of 52 and 500 right of 492, so neither picks a point; a zero count never picks
    // one either.
    EXPECT_EQ(chartSnapIndex(plot, 40, 12), std::nullopt);
    EXPECT_EQ(chartSnapIndex(plot, 500, 12), std::nullopt);
    EXPECT_EQ(chartSnapIndex(plot, 100, 0), std::nullopt);
}

// Baselines give the value at the plot bottom (base) and the value range drawn over the full
// height (span).
TEST(ChartGeometry, BaselinesAndValueToY) {
    struct Case {
        Values values;
        int series;
        std::optional<ChartValueRange> range;
        double base, span;
    };
    // One series pads by a quarter of its spread each side: 10..20 gives base 7.5 and span 15, a
    // flat 5 gives 4..6, and 0..4 would start at -1 so it is held at 0 with the top kept at 5.
    // Several series run plainly from min to max, a flat or empty set gets span 1, and a supplied
    // range decides the base in place of the data.
    const Case cases[] = {
        {{10, 20}, 1, {}, 7.5, 15},
        {{5, 5, 5}, 1, {}, 4, 2},
        {{0, 4}, 1, {}, 0, 5}, // never below 0
        {{3, std::nullopt, 9}, 2, {}, 3, 6},
        {{7, 7}, 2, {}, 7, 1},
        {{std::nullopt}, 1, {}, 0, 1},
        {{1, 0}, 2, ChartValueRange{1, 0}, 0, 1},
        {{1}, 1, ChartValueRange{1, 1}, 1, 1},
    };
    for (const Case &c : cases) {
        const ChartBaseline b = chartSeriesBaseline(c.values, c.series, c.range);
        EXPECT_DOUBLE_EQ(b.base, c.base);
        EXPECT_DOUBLE_EQ(b.span, c.span);
    }
    ChartPlot plot;
    plot.top = 18;
    plot.height = 120;
    const ChartBaseline five = chartSeriesBaseline({5, 5}, 1, std::nullopt);
    // Base 4 and span 2 put 5 at half height: 18 + 120 / 2.
    EXPECT_DOUBLE_EQ(chartYAt(plot, 5, five), 18 + 60); // through the middle
    const ChartBaseline several = chartSeriesBaseline({3, 9}, 2, std::nullopt);
    // With several series the smallest value lands on the bottom and the largest on the top edge,
    // 18.
    EXPECT_DOUBLE_EQ(chartYAt(plot, 3, several), plot.bottom());
    EXPECT_DOUBLE_EQ(chartYAt(plot, 9, several), 18);
}

// The four scale steps run from the top of the baseline to its bottom.
TEST(ChartGeometry, ScaleTextsUseADecimalComma) {
    const ChartBaseline b = chartSeriesBaseline({10, 20}, 1, std::nullopt);
    QStringList labels;
    // Base 7.5 and span 15 give 22.5, 17.5, 12.5 and 7.5 for i from 0 to 3.
    for (int i = 0; i <= 3; ++i) labels << formatChartValue((1 - i / 3.0) * b.span + b.base);
    EXPECT_EQ(labels, QStringList({"22,5", "17,5", "12,5", "7,5"}));
    EXPECT_EQ(formatChartValue(12), "12");
    // One decimal is kept and a trailing zero is dropped, so 12.04 reads "12" and 0.25 rounds up
    // to "0,3".
    EXPECT_EQ(formatChartValue(12.04), "12");
    EXPECT_EQ(formatChartValue(0.25), "0,3");
}

// The palette always holds eight colours, opening with the theme's own.
TEST(ChartGeometry, PaletteOrderAndCallerColours) {
    const AppTokens t = buildAppTheme(AppThemePreset::darkBlue).tokens;
    const QList<QColor> p = chartSeriesPalette(t);
    ASSERT_EQ(p.size(), 8);
    // The theme's own colours lead in their order, less those that look like an earlier one.
    QList<QColor> own;
    // Collects the theme colours that made it into the palette, in the theme's order, to check
    // they lead it.
    for (const QColor &c : {t.accent, t.success, t.secondary, t.danger, t.accentText, t.warn,
                            t.accentStrong, t.secondaryText})
        if (p.contains(c)) own.append(c);
    EXPECT_EQ(p.mid(0, own.size()), own);
    EXPECT_GE(own.size(), 4);
    // Too few caller colours: every series takes the palette colour of its place.
    EXPECT_EQ(chartColorsFor({Qt::red}, 2, t), p);
    EXPECT_EQ(chartColorsFor({Qt::red, Qt::blue}, 2, t), QList<QColor>({Qt::red, Qt::blue}));
    EXPECT_EQ(chartColorsFor({}, 1, t), p);
}

// Records which of count positions keep a label when the window is narrow or wide.
TEST(ChartGeometry, LabelsOnANarrowWindowCountBackFromTheLast) {
    const auto shown = [](int count, bool narrow) {
        QList<int> out;
        for (int i = 0; i < count; ++i)
            if (chartLabelShown(i, count, narrow)) out << i;
        return out;
    };
    // With eight points every second label is kept counting back from the last: 7, 5, 3, 1; seven
    // points give the even ones. Five points are few enough to keep all.
    EXPECT_EQ(shown(8, true), QList<int>({1, 3, 5, 7}));
    EXPECT_EQ(shown(7, true), QList<int>({0, 2, 4, 6}));
    EXPECT_EQ(shown(5, true), QList<int>({0, 1, 2, 3, 4}));
    EXPECT_EQ(shown(8, false).size(), 8);
}

// Every case is checked against chartLabelIndices and names itself in the failure message.
TEST(ChartGeometry, CrowdedLabelsAreThinnedKeepingTheFirstAndTheLast) {
    const auto every = [](int from, int to, int step) {
        QList<int> out;
        for (int i = from; i <= to; i += step) out << i;
        return out;
    };
    struct Case {
        const char *what;
        int count;
        int labelCount;
        bool narrow;
        double plotWidth;
        double labelWidth;
        QList<int> expected;
    };
    // With 41 positions and a stride of three counted back from 40, the chain reaches 1; that
    // label would crowd index 0, so 0 takes its place. With 40 positions the chain from 39 ends on
    // 0 by itself. Indices never reach past labelCount, and no labels gives an empty list.
    const Case cases[] = {
        {"wide window, room for all", 5, 5, false, 1000, 60, {0, 1, 2, 3, 4}},
        {"narrow window, room every second", 8, 8, true, 700, 60, {1, 3, 5, 7}},
        {"narrow window, odd count", 7, 7, true, 600, 60, {0, 2, 4, 6}},
        {"every third fits, the last falls on the stride", 40, 40, false, 390, 25, every(0, 39, 3)},
        {"the first replaces the label that would crowd it", 41, 41, false, 400, 25,
         QList<int>{0} + every(4, 40, 3)},
        {"narrow window still too tight for every second", 9, 9, true, 80, 25, {0, 5, 8}},
        {"no room for two: the last stays", 3, 3, false, 20, 50, {2}},
        {"fewer labels than positions", 10, 4, false, 900, 30, {0, 1, 2, 3}},
        {"one position", 1, 1, false, 10, 50, {0}},
        {"no labels", 6, 0, false, 900, 30, {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(chartLabelIndices(c.count, c.labelCount, c.narrow, c.plotWidth, c.labelWidth),
                  c.expected)
            << c.what;
}

// Tooltip lines start with a header naming the game and follow with one line per series that
// reaches the hovered index.
TEST(ChartGeometry, TooltipLinesAndPlacement) {
    ChartSeriesMap map;
    putChartSeries(map, "PTS/jogo", {10, std::nullopt, 12});
    putChartSeries(map, "AST/jogo", {3});
    const QList<QColor> colors{Qt::red, Qt::blue};
    // At index 1 only PTS reaches that far; its empty value shows as a dash, and the header reads
    // "Jogo 2" (index plus one) with no colour.
    auto lines = chartTooltipLines(map, colors, 1, {}, {});
    ASSERT_EQ(lines.size(), 2); // the shorter series ends before index 1
    EXPECT_EQ(lines[0].label, "Jogo 2");
    EXPECT_FALSE(lines[0].color);
    EXPECT_EQ(lines[1].value, "—");
    // A value formatter and a header callback replace the defaults; AST's 3 then reads "3%" on the
    // third line.
    lines = chartTooltipLines(
        map, colors, 0, [](qint64 v) { return QString::number(v) + "%"; },
        [](int) { return std::optional<QString>("Leões"); });
    EXPECT_EQ(lines[0].label, "Leões");
    EXPECT_EQ(lines[2].value, "3%");
    // A same-label series replaces the earlier values in place.
    putChartSeries(map, "PTS/jogo", {1, 2});
    EXPECT_EQ(map.size(), 2);
    EXPECT_EQ(map[0].values, Values({1, 2}));

    // The tooltip opens 14 px to the right of the pointer while it fits within the width of 600.
    EXPECT_EQ(chartTooltipOrigin(100, QSizeF(80, 50), 600, 200), QPointF(114, 26));
    // 560 + 14 + 80 would pass 600, so it opens on the left: 560 − 14 − 80 = 466.
    EXPECT_EQ(chartTooltipOrigin(560, QSizeF(80, 50), 600, 200), QPointF(466, 26)); // flips left
    EXPECT_EQ(chartTooltipOrigin(100, QSizeF(80, 90), 600, 100),
              QPointF(114, 18)); // never above 18
    EXPECT_EQ(chartTooltipOrigin(100, QSizeF(80, 80), 600, 100), QPointF(114, 20)); // ends at axis
}

// Checks the chip labels built from a filter and the removal of a single chip.
TEST(ReportKit, FilterChipTexts) {
    // A period of this year goes without its year; one of another year names it.
    const int year = QDate::currentDate().year();
    const DateTime mar1 = dateTimeOfDay(QDate(year, 3, 1));
    const DateTime mar31 = dateTimeOfDay(QDate(year, 3, 31));
    struct Case {
        ReportsFilterState filter;
        QStringList labels;
    };
    ReportsFilterState all;
    all.lastGames = 5;
    all.from = mar1;
    all.to = mar31;
    all.opponent = "TIGRES";
    all.competition = "Liga";
    ReportsFilterState one;
    one.lastGames = 1;
    ReportsFilterState onlyFrom;
    onlyFrom.from = mar1;
    ReportsFilterState blank;
    blank.competition = "";
    ReportsFilterState lastSeason;
    lastSeason.from = dateTimeOfDay(QDate(year - 1, 2, 1));
    lastSeason.to = dateTimeOfDay(QDate(year - 1, 6, 30));
    // Dates of another year carry a two-digit year, e.g. "/24".
    const QString yy = QString::number(year - 1).right(2);
    const Case cases[] = {
        {all, {"Últimos 5 jogos", "01/03 – 31/03", "vs TIGRES", "Liga"}},
        {lastSeason, {"01/02/" + yy + " – 30/06/" + yy}},
        {one, {"Últimos 1 jogo"}},
        {onlyFrom, {}},
        {blank, {}},
    };
    // Chips come in the order last games, dates, opponent, competition; a lone start date and an
    // empty competition give no chip.
    for (const Case &c : cases) {
        QStringList got;
        for (const FilterChipText &t : activeFilterChipTexts(c.filter)) got << t.label;
        EXPECT_EQ(got, c.labels);
    }
    // Removing the dates chip clears only the start and the end; every other filter stays.
    const ReportsFilterState noDates = withoutFilterChip(all, FilterChipKind::dates);
    EXPECT_FALSE(noDates.from);
    EXPECT_FALSE(noDates.to);
    EXPECT_EQ(noDates.lastGames, 5);
    EXPECT_EQ(noDates.competition, "Liga");
}

// Dates read dd/MM inside one season and dd/MM/yy once the games cross seasons.
TEST(ReportKit, ChartLabelsTellOpponentsApartAndDateAcrossSeasons) {
    const auto at = [](int y, int m, int d) { return dateTimeOfDay(QDate(y, m, d)); };
    const QList<ChartPointLabel> oneSeason =
        chartPointLabelsFor({{QStringLiteral("CLUBE DE REGATAS DO FLAMENGO"), at(2025, 3, 2)},
                             {QStringLiteral("CLUBE DE REGATAS VASCO DA GAMA"), at(2025, 7, 28)}});
    // A word that ends its name stands for it; any other name goes whole, for the chart to
    // cut in its middle.
    EXPECT_EQ(oneSeason, QList<ChartPointLabel>(
                             {{"FLAMENGO", "02/03"}, {"CLUBE DE REGATAS VASCO DA GAMA", "28/07"}}));
    // Two clubs that differ only in their last letter keep it.
    const QList<ChartPointLabel> sameStart =
        chartPointLabelsFor({{QStringLiteral("ASSOCIAÇÃO ATLÉTICA VILA NOVA A"), at(2025, 3, 2)},
                             {QStringLiteral("ASSOCIAÇÃO ATLÉTICA VILA NOVA B"), at(2025, 3, 9)},
                             {QStringLiteral("ASSOCIAÇÃO ATLÉTICA VILA NOVA B"), at(2025, 3, 16)}});
    EXPECT_EQ(sameStart, QList<ChartPointLabel>({{"ASSOCIAÇÃO ATLÉTICA VILA NOVA A", "02/03"},
                                                 {"ASSOCIAÇÃO ATLÉTICA VILA NOVA B", "09/03"},
                                                 {"ASSOCIAÇÃO ATLÉTICA VILA NOVA B", "16/03"}}));
    const QList<ChartPointLabel> twoSeasons =
        chartPointLabelsFor({{QStringLiteral("ASSOCIAÇÃO DESPORTIVA UNIDOS"), at(2024, 7, 28)},
                             {QStringLiteral("ASSOCIAÇÃO DESPORTIVA MOGI"), at(2025, 2, 1)}});
    EXPECT_EQ(twoSeasons, QList<ChartPointLabel>({{"UNIDOS", "28/07/24"}, {"MOGI", "01/02/25"}}));
}

// Each result maps to a letter, a fill and an ink; an empty result shows a dash.
TEST(ReportKit, SealsTilesAndFades) {
    EXPECT_EQ(resultSealLook("Vitória").letter, "V");
    EXPECT_EQ(resultSealLook("Derrota").fill, AppColor::dangerSoft);
    EXPECT_EQ(resultSealLook("Empate").ink, AppColor::textMuted);
    EXPECT_EQ(resultSealLook("").letter, "—");

    // Tile width is the room left after the gaps, split over the columns, rounded down and kept
    // within 260 in these cases: 700 wide with 3 columns and 9 px gaps gives (700 − 18) / 3 = 227.
    EXPECT_EQ(statTileLayout(3, 1000, 9, std::nullopt, 260, true), (StatTileLayout{3, 260}));
    EXPECT_EQ(statTileLayout(3, 300, 9, std::nullopt, 260, true), (StatTileLayout{1, 260}));
    // Rows are filled evenly instead of leaving one tile alone on the last.
    EXPECT_EQ(statTileLayout(6, 700, 9, std::nullopt, 260, false), (StatTileLayout{3, 227}));
    EXPECT_EQ(statTileLayout(5, 500, 8, 104, 220, true), (StatTileLayout{3, 161}));
    EXPECT_EQ(statTileLayout(6, 760, 9, std::nullopt, 260, false), (StatTileLayout{3, 247}));
    // Seven tiles go in rows of four: (760 − 27) / 4 = 183; ten go in rows of five: (760 − 36) / 5
    // = 144.
    EXPECT_EQ(statTileLayout(7, 760, 9, std::nullopt, 260, false), (StatTileLayout{4, 183}));
    EXPECT_EQ(statTileLayout(10, 760, 9, std::nullopt, 260, false), (StatTileLayout{5, 144}));
    // No width or no tiles gives no layout.
    EXPECT_EQ(statTileLayout(3, 0, 9, std::nullopt, 260, true), std::nullopt);
    EXPECT_EQ(statTileLayout(0, 800, 9, std::nullopt, 260, true), std::nullopt);

    EXPECT_DOUBLE_EQ(fadingScrollFraction(30), 0.4);
    EXPECT_DOUBLE_EQ(fadingScrollFraction(180), 0.1);
}

// Series switches keep at least one series visible whatever is toggled or removed.
TEST(ReportKit, EvolutionSwitches) {
    const QStringList names{"PTS", "AST", "TS%"};
    // Every series starts switched on.
    EvolutionSwitches s = EvolutionSwitches::allOf(names);
    EXPECT_EQ(s.visible(names), names);
    s.toggle("PTS");
    s.toggle("TS%");
    EXPECT_EQ(s.visible(names), QStringList({"AST"}));
    s.toggle("AST"); // the last one stays on
    EXPECT_EQ(s.visible(names), QStringList({"AST"}));
    // AST leaves the report: nothing remains, so the first series comes on.
    EXPECT_TRUE(s.follow(names, {"PTS", "TS%"}));
    EXPECT_EQ(s.visible({"PTS", "TS%"}), QStringList({"PTS"}));
    // A newly chosen statistic is shown at once.
    EXPECT_TRUE(s.follow({"PTS", "TS%"}, {"PTS", "TS%", "OREB"}));
    EXPECT_EQ(s.visible({"PTS", "TS%", "OREB"}), QStringList({"PTS", "OREB"}));
    // follow reports true only when the visible set changed; the same list twice changes nothing.
    EXPECT_FALSE(s.follow({"PTS", "TS%", "OREB"}, {"PTS", "TS%", "OREB"}));
    // With one series the scale note names its unit, or "valor por jogo" when there is none; with
    // several it says each series has its own scale.
    EXPECT_EQ(chartScaleNoteText(1, QString("porcentagem")),
              "Eixo em porcentagem da métrica selecionada.");
    EXPECT_EQ(chartScaleNoteText(1, std::nullopt),
              "Eixo em valor por jogo da métrica selecionada.");
    EXPECT_TRUE(
        chartScaleNoteText(2, std::nullopt).startsWith("Cada métrica usa a própria escala"));
}

// Taps build a range: the first sets the start, the second completes it and swaps the ends if
// needed so the start comes first, and a third starts over.
TEST(ReportKit, DateRangeSelectionAndMonthGrid) {
    DateRangeSelection s;
    s.tap(QDate(2025, 3, 10));
    EXPECT_FALSE(s.complete());
    EXPECT_EQ(s.caption(), "Início: 10/03/2025 — toque no fim");
    s.tap(QDate(2025, 3, 5));
    EXPECT_EQ(s.start, QDate(2025, 3, 5));
    EXPECT_EQ(s.end, QDate(2025, 3, 10));
    EXPECT_EQ(s.caption(), "05/03/2025 – 10/03/2025");
    EXPECT_TRUE(s.inRange(QDate(2025, 3, 7)));
    s.tap(QDate(2025, 4, 2)); // a third tap starts over
    EXPECT_EQ(s.start, QDate(2025, 4, 2));
    EXPECT_FALSE(s.end);
    // Tapping the start day again makes a one-day range.
    s.tap(QDate(2025, 4, 2));
    EXPECT_EQ(s.end, QDate(2025, 4, 2));

    // June 2025 begins on a Sunday, March 2025 on a Saturday, February 2026 on a Sunday.
    EXPECT_EQ(monthGridDay(QDate(2025, 6, 1), 0, 0), 1);
    // Weeks start on Sunday in column 0, so a month opening on Saturday puts day 1 in column 6.
    EXPECT_EQ(monthGridDay(QDate(2025, 3, 1), 0, 6), 1);
    EXPECT_EQ(monthGridDay(QDate(2025, 3, 1), 0, 5), std::nullopt);
    // Row r, column c holds 7r + c − 5 in March 2025: row 5, column 1 gives 31.
    EXPECT_EQ(monthGridDay(QDate(2025, 3, 1), 5, 1), 31); // reaches the sixth row
    // February 2026 fills exactly four rows; row 4 is past its 28th day, so it holds nothing.
    EXPECT_EQ(monthGridDay(QDate(2026, 2, 1), 3, 6), 28);
    EXPECT_EQ(monthGridDay(QDate(2026, 2, 1), 4, 0), std::nullopt);
    EXPECT_EQ(monthTitle(QDate(2025, 3, 1)), "Março 2025");
}

// The summary counts marked against available metrics, with "Todas" and "Nenhuma" for the ends.
TEST(ReportKit, MetricsSummaryAndAvailability) {
    using K = StatKey;
    EXPECT_EQ(metricsSummaryText({K::pts, K::ast, K::oreb}, {K::pts, K::tsPercent}),
              "1 de 3 marcadas");
    EXPECT_EQ(metricsSummaryText({}, {K::pts, K::ast, K::oreb, K::dreb}), "Todas as 4");
    EXPECT_EQ(metricsSummaryText({}, {}), "Nenhuma disponível");
    EXPECT_EQ(metricsSummaryText({K::pts}, {K::pts}), "Todas as 1");

    // Two made and one missed free throw make both points and free throws available.
    PlayerGameStats ftOnly = line(1);
    ftOnly.ftMade = 2;
    ftOnly.ftMiss = 1;
    EXPECT_EQ(detectAvailableMetrics({ftOnly}), QList<K>({K::pts, K::ft}));
    // A foul and a missed two give fouls and both shooting percentages, but no points since
    // nothing went in.
    PlayerGameStats foul = line(2);
    foul.fouls = 1;
    foul.fg2Miss = 1;
    EXPECT_EQ(detectAvailableMetrics({foul}), QList<K>({K::fouls, K::tsPercent, K::efgPercent}));
    EXPECT_TRUE(detectAvailableMetrics({}).isEmpty());
    // No lines, or a line with nothing recorded, offers no metric.
    EXPECT_TRUE(detectAvailableMetrics({line(3)}).isEmpty());
}

TEST(ReportKit, BreakdownLines) {
    using K = StatKey;
    using L = QList<StatBreakdownLine>;
    // Line a scores 3×3 + 4×2 + 2 = 19 points from 8 threes, 7 twos and 4 free throws attempted.
    PlayerGameStats a = line(1);
    a.fg3Made = 3;
    a.fg3Miss = 5;
    a.fg2Made = 4;
    a.fg2Miss = 3;
    a.ftMade = 2;
    a.ftMiss = 2;
    a.fouls = 2;
    a.ast = 2;
    PlayerGameStats b = line(2);
    b.fouls = 5;
    b.ast = 5;
    b.bandMade = 1;
    for (K k : allStatKeys()) EXPECT_TRUE(buildStatBreakdown(k, {}).isEmpty());
    // 3 of 8 threes is 37.5%; a game with no free throws shows "0/0 (—%)".
    EXPECT_EQ(buildStatBreakdown(K::fg3, {a}), L({{"3PTS", "3/8 (37.5%)"}}));
    EXPECT_EQ(buildStatBreakdown(K::ft, {b}), L({{"LL", "0/0 (—%)"}}));
    // 19 from a plus 2 for b's single bandMade gives 21.
    EXPECT_EQ(buildStatBreakdown(K::pts, {a, b}), L({{"PTS", "21 pts"}}));
    EXPECT_EQ(buildStatBreakdown(K::fouls, {a, b}), L({{"Faltas C", "7"}}));

    // Manual totals stand in for the counted ones once allowManualPts is set.
    PlayerGameStats ts = line(3);
    ts.allowManualPts = true;
    ts.ptsManual = 20;
    ts.shotAttTotalManual = 15;
    ts.ftAttManual = 4;
    // TS% = 20 / (2 × (15 + 0.44 × 4)) = 20 / 33.52 ≈ 59.7%.
    EXPECT_EQ(buildStatBreakdown(K::tsPercent, {ts}),
              L({{"PTS", "20"}, {"FGA", "15"}, {"FTA", "4"}, {"TS%", "59.7%"}}));
    EXPECT_EQ(buildStatBreakdown(K::tsPercent, {line(4)}).last().value, "—");
    // Field goal attempts add the manual parts, 1 + 2 + 3 = 6, and the manual free throw attempts
    // of 6 win over the counted made and missed.
    PlayerGameStats manualParts = line(5);
    manualParts.allowManualPts = true;
    manualParts.bandAttManual = 1;
    manualParts.fg2AttManual = 2;
    manualParts.fg3AttManual = 3;
    manualParts.ftMade = 1;
    manualParts.ftMiss = 1;
    manualParts.ftAttManual = 6;
    EXPECT_EQ(buildStatBreakdown(K::tsPercent, {manualParts})[1].value, "6");
    EXPECT_EQ(buildStatBreakdown(K::tsPercent, {manualParts})[2].value, "6");
    // The free throw line itself still uses made and missed: 1 of 2.
    EXPECT_EQ(buildStatBreakdown(K::ft, {manualParts}), L({{"LL", "1/2 (50.0%)"}}));

    // Less is better for fouls: best and worst swap; the average has a decimal comma.
    EXPECT_EQ(statAggregateLines(K::fouls, {a, b}),
              L({{"Média por jogo", "3,5"}, {"Melhor jogo", "2"}, {"Pior jogo", "5"}}));
    // Assists: (2 + 5) / 2 = 3.5, best game 5, worst 2.
    EXPECT_EQ(statAggregateLines(K::ast, {a, b}),
              L({{"Média por jogo", "3,5"}, {"Melhor jogo", "5"}, {"Pior jogo", "2"}}));
    // One game, or a ratio such as threes, gives no aggregate lines.
    EXPECT_TRUE(statAggregateLines(K::ast, {a}).isEmpty());
    EXPECT_TRUE(statAggregateLines(K::fg3, {a, b}).isEmpty());

    // Percentages come TS% first whatever order the keys are given in.
    const GameDetailTables both = gameDetailTables({K::efgPercent, K::pts, K::tsPercent}, {a});
    EXPECT_EQ(both.percentages.size(), 2);
    EXPECT_EQ(both.percentages[0].label, "TS%");
    QStringList labels;
    for (const auto &l : both.fullData) labels << l.label;
    EXPECT_EQ(labels, QStringList({"PTS", "FGA", "FTA", "FGM", "3PM"}));
    // The full data opens with a's 19 points; no keys leaves the full data empty.
    EXPECT_EQ(both.fullData[0].value, "19 pts");
    EXPECT_TRUE(gameDetailTables({}, {a}).fullData.isEmpty());
}
