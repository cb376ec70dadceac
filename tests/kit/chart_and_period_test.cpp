// Series colours that cannot be mistaken in any theme, legends that match their lines and fit
// their room, and the date range picker that steps by year without moving under the pointer.
#include "kit_fixture.h"
#include "support/screen_fit_check.h"
#include "support/text_fit_check.h"

#include "core/theme/app_theme.h"
#include "presentation/kit/app_date_picker.h"
#include "presentation/kit/app_style.h"
#include "presentation/kit/app_text_fit.h"
#include "presentation/kit/date_range_picker.h"
#include "presentation/kit/logic/chart_palette.h"
#include "presentation/kit/logic/short_labels.h"
#include "presentation/kit/multi_metric_chart.h"

#include <QAbstractButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace tessaly;

namespace {

const AppThemePreset kPresets[] = {AppThemePreset::darkBlue, AppThemePreset::darkPurple,
                                   AppThemePreset::lightClean, AppThemePreset::lightWarm};

double leastPairDifference(const QList<QColor> &colors) {
    double least = 1e9;
    for (qsizetype i = 0; i < colors.size(); ++i)
        for (qsizetype j = i + 1; j < colors.size(); ++j)
            least = std::min(least, colorDifference(colors[i], colors[j]));
    return least;
}

ChartSeriesMap seriesOf(int count) {
    ChartSeriesMap map;
    for (int i = 0; i < count; ++i)
        map.append({QStringLiteral("Atleta %1").arg(i + 1), {i, i + 2, i + 1}});
    return map;
}

} // namespace

TEST(ChartPalette, ColourDifferenceMeasuresWhatTheEyeSees) {
    EXPECT_NEAR(colorDifference(QColor(40, 90, 200), QColor(40, 90, 200)), 0, 1e-9);
    EXPECT_NEAR(colorDifference(Qt::black, Qt::white), 100, 0.5);
    // A step of lightness reads as less than the same step across hues.
    EXPECT_LT(colorDifference(QColor("#C9761F"), QColor("#B86A1A")),
              colorDifference(QColor("#C9761F"), QColor("#1F72C9")));
}

TEST(ChartPalette, EverySeriesOfAChartStandsApartInEveryTheme) {
    for (AppThemePreset preset : kPresets) {
        const AppTokens t = buildAppTheme(preset).tokens;
        for (int n = 2; n <= 20; ++n) {
            const QList<QColor> colors = chartSeriesPalette(t, n);
            ASSERT_EQ(colors.size(), n);
            EXPECT_GE(leastPairDifference(colors), seriesColorSpacing(n))
                << appThemePresetName(preset).toStdString() << " with " << n << " series";
            // Every line also reads on the card it is drawn on.
            for (const QColor &c : colors) EXPECT_GE(colorDifference(c, t.card), 25);
        }
        EXPECT_GE(seriesColorSpacing(12), 15);
        EXPECT_GE(seriesColorSpacing(20), 12);
        // The theme's own accent still leads.
        EXPECT_EQ(chartSeriesPalette(t, 3).first(), t.accent);
    }
}

TEST(ChartPalette, CallerColoursThatLookAlikeArePartedAndOthersKept) {
    // Offensive and defensive rebounds' own browns, beside points and assists.
    const QList<QColor> wanted{QColor(0xFF3A6BFF), QColor(0xFF9C5A2B), QColor(0xFFC9761F),
                               QColor(0xFFA855F7)};
    for (AppThemePreset preset : kPresets) {
        const AppTokens t = buildAppTheme(preset).tokens;
        const QList<QColor> got = chartColorsFor(wanted, 4, t);
        ASSERT_EQ(got.size(), 4);
        EXPECT_EQ(got[0], wanted[0]);
        EXPECT_EQ(got[1], wanted[1]);
        EXPECT_EQ(got[3], wanted[3]);
        EXPECT_NE(got[2], wanted[2]);
        EXPECT_GE(leastPairDifference(got), seriesColorSpacing(4));
    }
    const AppTokens t = buildAppTheme(AppThemePreset::darkBlue).tokens;
    EXPECT_EQ(chartColorsFor({Qt::red, Qt::blue}, 2, t), QList<QColor>({Qt::red, Qt::blue}));
    // Too few caller colours: the palette for every series.
    EXPECT_EQ(chartColorsFor({Qt::red}, 2, t), chartSeriesPalette(t, 8));
}

TEST(ShortLabels, DatesNameTheirYearWhenTheListSpansYears) {
    EXPECT_FALSE(spansYears({QDate(2025, 2, 1), QDate(2025, 12, 30)}));
    EXPECT_TRUE(spansYears({QDate(2024, 12, 30), QDate(2025, 1, 2)}));
    EXPECT_FALSE(spansYears({}));
    EXPECT_EQ(shortDayText(QDate(2024, 7, 28), false), "28/07");
    EXPECT_EQ(shortDayText(QDate(2024, 7, 28), true), "28/07/24");
    const QDate today(2026, 5, 10);
    const struct {
        QDate from, to;
        const char *text;
    } periods[] = {
        {QDate(2026, 2, 1), QDate(2026, 6, 30), "01/02 – 30/06"},
        {QDate(2024, 2, 1), QDate(2024, 6, 30), "01/02/24 – 30/06/24"},
        {QDate(2025, 8, 1), QDate(2026, 6, 30), "01/08/25 – 30/06/26"},
    };
    for (const auto &p : periods)
        EXPECT_EQ(shortPeriodText(p.from, p.to, today), QString::fromUtf8(p.text));
}

TEST(ShortLabels, EachOpponentGetsAWordThatTellsItApart) {
    const QStringList names{
        QStringLiteral("CLUBE DE REGATAS DO FLAMENGO"),
        QStringLiteral("CLUBE DE REGATAS VASCO DA GAMA"),
        QStringLiteral("ASSOCIAÇÃO DESPORTIVA UNIDOS"),
        QStringLiteral("ASSOCIAÇÃO DESPORTIVA MOGI"),
        QStringLiteral("CLUBE DE REGATAS DO FLAMENGO"),
        QStringLiteral("Tigres"),
        QStringLiteral("Esporte Clube"),
    };
    EXPECT_EQ(distinctShortNames(names), QStringList({"FLAMENGO", "VASCO", "UNIDOS", "MOGI",
                                                      "FLAMENGO", "Tigres", "Esporte"}));
    // Alone, a club still goes by its own name rather than by "Clube".
    EXPECT_EQ(distinctShortNames({QStringLiteral("Clube Atlético Pinheiros")}),
              QStringList({"Pinheiros"}));
}

class ChartWidgets : public test::KitFixture {};

TEST_F(ChartWidgets, LegendSwatchesFollowTheLinesAcrossThemes) {
    MultiMetricChartInput in;
    in.series = seriesOf(13);
    in.showLegend = true;
    auto *chart = new MultiMetricChart(in, home);
    chart->resize(700, 400);
    chart->show();
    settle();
    const QList<QColor> dark = chart->canvas()->seriesColors().mid(0, 13);
    EXPECT_EQ(chart->legendColors(), dark);
    EXPECT_GE(leastPairDifference(dark), seriesColorSpacing(13));

    window->setThemePreset(AppThemePreset::lightWarm);
    settle();
    const QList<QColor> warm = chart->canvas()->seriesColors().mid(0, 13);
    EXPECT_NE(warm, dark);
    EXPECT_EQ(chart->legendColors(), warm);
    EXPECT_EQ(warm.first(), AppTokensOf::tokens().accent);
}

TEST_F(ChartWidgets, EvolutionChipsAndLinesShareTheirPartedColours) {
    const QList<EvolutionSeries> series{
        {"PTS", "PTS/jogo", {10, 12, 9}, QColor(0xFF3A6BFF), std::nullopt, false},
        {"OREB", "OREB/jogo", {2, 3, 1}, QColor(0xFF9C5A2B), std::nullopt, false},
        {"DREB", "DREB/jogo", {5, 4, 6}, QColor(0xFFC9761F), std::nullopt, false},
    };
    for (AppThemePreset preset : kPresets) {
        window->setThemePreset(preset);
        auto *panel = new EvolutionChartPanel(series, std::nullopt, home);
        panel->resize(700, 500);
        panel->show();
        settle();
        const QList<QColor> colors = panel->colors();
        ASSERT_EQ(colors.size(), 3);
        EXPECT_GE(colorDifference(colors[1], colors[2]), seriesColorSpacing(3));
        EXPECT_EQ(panel->chart()->canvas()->seriesColors().mid(0, 3), colors);
        delete panel;
    }
}

// A legend pill or a statistic chip narrower than its label shows it cut in its middle, the
// end that tells athletes apart kept, never wider than the pill, the whole in its tooltip; a
// label that fits is shown whole.
TEST_F(ChartWidgets, LegendPillsAndChipsFitTheirLabelsInTheirRoom) {
    const QString longName = QStringLiteral("Maria Aparecida Da Conceição Gonçalves");
    const QString shortName = QStringLiteral("Ana Souza");
    MultiMetricChartInput in;
    in.series = {{longName, {3, 5, 4}}, {shortName, {2, 4, 6}}};
    in.showLegend = true;
    const QList<EvolutionSeries> stats{
        {longName, longName, {1, 2, 3}, QColor(0xFF3A6BFF), std::nullopt, false},
        {shortName, shortName, {3, 2, 1}, QColor(0xFF9C5A2B), std::nullopt, false}};
    const struct {
        int width;
        bool longCut;
    } cases[] = {{200, true}, {260, true}, {700, false}};
    for (const auto &c : cases) {
        for (const bool legend : {true, false}) {
            SCOPED_TRACE((legend ? "legend at " : "chips at ") + std::to_string(c.width));
            auto *holder = new QWidget(home);
            auto *l = new QVBoxLayout(holder);
            l->setContentsMargins(0, 0, 0, 0);
            if (legend)
                l->addWidget(new MultiMetricChart(in));
            else
                l->addWidget(new EvolutionChartPanel(stats));
            l->addStretch(1);
            holder->resize(c.width, 700);
            holder->show();
            settle();
            EXPECT_EQ(test::screenFitFaults(holder).join(QLatin1Char('\n')).toStdString(), "");
            QHash<QString, std::pair<FittedTextNote, QWidget *>> shown;
            for (QWidget *w : holder->findChildren<QWidget *>())
                for (const FittedTextNote &n : fittedTextNotes(w))
                    if (n.whole == longName || n.whole == shortName) shown.insert(n.whole, {n, w});
            ASSERT_EQ(shown.size(), 2);
            for (const auto &[note, pill] : std::as_const(shown)) {
                EXPECT_LE(pill->width(), c.width);
                EXPECT_LE(note.room.right(), pill->width());
                EXPECT_LE(note.shownWidth, note.room.width() + 0.5);
            }
            const FittedTextNote cut = shown[longName].first;
            if (c.longCut) {
                EXPECT_EQ(test::middleCutFault(longName, cut.shown).toStdString(), "");
                EXPECT_TRUE(cut.shown.endsWith(QStringLiteral("Gonçalves")))
                    << cut.shown.toStdString();
                EXPECT_TRUE(shown[longName].second->toolTip().contains(longName));
            } else {
                EXPECT_EQ(cut.shown, longName);
            }
            EXPECT_EQ(shown[shortName].first.shown, shortName);
            delete holder;
        }
    }
}

// A chart of many points is resized as a window edge is dragged: its lines are drawn again
// on a worker, the lines it last showed stay up (stretched) until then, and drawings for the
// sizes passed on the way are not kept in place of the ones shown.
TEST_F(ChartWidgets, ResizingKeepsTheLinesUpAndTheShownDrawingsKept) {
    MultiMetricChartInput in;
    for (int s = 0; s < 3; ++s) {
        QList<std::optional<qint64>> values;
        for (int i = 0; i < 120; ++i) values.append((i * 7 + s * 13) % 40);
        in.series.append({QStringLiteral("Série %1").arg(s + 1), values});
    }
    auto *chart = new MultiMetricChart(in, home);
    chart->resize(700, 320);
    chart->show();
    settle();
    MultiMetricChartCanvas *canvas = chart->canvas();
    const QList<QColor> colors = canvas->seriesColors().mid(0, 3);
    // The pixels of the plot in a series' colour, as the canvas paints now.
    const auto linePixels = [&] {
        const QImage shot = canvas->grab().toImage();
        const ChartPlot pl = canvas->plot();
        int count = 0;
        for (int y = int(pl.top); y < int(pl.bottom()); ++y)
            for (int x = int(pl.left); x < int(pl.left + pl.width); ++x) {
                const QColor c = shot.pixelColor(x, y);
                for (const QColor &line : colors)
                    if (std::abs(c.red() - line.red()) + std::abs(c.green() - line.green()) +
                            std::abs(c.blue() - line.blue()) <
                        40) {
                        ++count;
                        break;
                    }
            }
        return count;
    };
    const int drawn = linePixels();
    ASSERT_GT(drawn, 500);
    ASSERT_FALSE(canvas->isDrawingSeries()) << "the first lines are drawn in place";
    const QSize first = chart->size();
    for (int step = 1; step <= 30; ++step) {
        chart->resize(700 - 8 * step, 320 - 3 * step);
        ASSERT_EQ(canvas->width(), 700 - 8 * step);
        EXPECT_GT(linePixels(), drawn / 6) << "an empty plot at step " << step;
        // Once midway a drawing comes back, for a size already left behind.
        if (step == 15) QCoreApplication::processEvents();
    }
    // The drawing under way is for a size left behind. No paint comes while it is finished
    // (as when the window is covered), and the size the canvas has now is drawn all the same.
    canvas->hide();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !canvas->isDrawingSeries(); }, 20000));
    canvas->show();
    EXPECT_GT(linePixels(), drawn / 6);
    EXPECT_FALSE(canvas->isDrawingSeries()) << "the settled size is drawn once";

    chart->resize(first);
    EXPECT_EQ(linePixels(), drawn);
    EXPECT_FALSE(canvas->isDrawingSeries()) << "the first size's drawing was pushed out";
}

TEST_F(ChartWidgets, DateRangePickerStepsByYearAndKeepsItsHeight) {
    auto task = showCompactDateRangePicker(
        home, ReportDateRange{dateTimeOfDay(QDate(2025, 3, 5)), dateTimeOfDay(QDate(2025, 3, 9))});
    settle();
    ASSERT_TRUE(window->hasOpenModal());
    auto *picker = qobject_cast<CompactDateRangeDialog *>(window->openModals().last()->dialog());
    ASSERT_TRUE(picker);
    const QRect first = picker->geometry();
    EXPECT_EQ(picker->monthTitleText(), "Março 2025");

    QAbstractButton *back = nullptr;
    for (auto *b : picker->findChildren<QAbstractButton *>())
        if (b->toolTip() == QStringLiteral("Ano anterior")) back = b;
    ASSERT_TRUE(back);
    back->click();
    back->click();
    settle();
    EXPECT_EQ(picker->displayedMonth(), QDate(2023, 3, 1));
    EXPECT_EQ(picker->monthTitleText(), "Março 2023");
    picker->showNextYear();
    EXPECT_EQ(picker->displayedMonth(), QDate(2024, 3, 1));

    // Through months of four, five and six weeks, with and without a first day chosen, the
    // dialog keeps its place and size.
    for (int i = 0; i < 14; ++i) {
        picker->showNextMonth();
        settle();
        EXPECT_EQ(picker->geometry(), first) << picker->monthTitleText().toStdString();
    }
    picker->clearButton()->click();
    settle();
    EXPECT_EQ(picker->geometry(), first);
    picker->dayCell(12)->click();
    settle();
    EXPECT_EQ(picker->geometry(), first);
    picker->cancelButton()->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window->hasOpenModal(); }, 20000));
}

TEST(MonthHeadings, EveryPickerWritesTheMonthAlike) {
    EXPECT_EQ(AppMonthCalendar::monthTitle(QDate(2026, 12, 1)), monthTitle(QDate(2026, 12, 1)));
    EXPECT_EQ(AppMonthCalendar::monthTitle(QDate(2026, 12, 1)), "Dezembro 2026");
}
