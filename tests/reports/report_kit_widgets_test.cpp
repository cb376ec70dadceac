// The report kit's widgets driven as a coach would: a hovered chart, the filter dialog,
// the date range picker, the metrics dialog, collapsible sections and filter chips.
#include "kit/kit_fixture.h"
#include "support/text_fit_check.h"

#include "core/theme/app_icons.h"
#include "presentation/kit/app_modal.h"
#include "presentation/kit/app_text.h"
#include "presentation/kit/app_text_fit.h"
#include "presentation/kit/multi_metric_chart.h"
#include "presentation/reports/logic/report_view_models.h"
#include "presentation/reports/widgets/report_stat_detail.h"
#include "presentation/reports/widgets/reports_filters.h"
#include "presentation/reports/widgets/reports_utils.h"

#include <QDate>
#include <QLabel>
#include <QMouseEvent>
#include <QSet>
#include <QVBoxLayout>

using namespace tessaly;

namespace {

// Adds three helpers on top of the kit fixture, whose window, home and settle() every test here
// uses: reading the top modal, faking a hover, and laying a widget out at a chosen width.
class ReportKitWidgets : public test::KitFixture {
protected:
    // Returns the dialog of the last opened modal cast to T. It returns null when no modal is open
    // or when the top one is of another type, so callers ASSERT on it before use.
    template <typename T>
    T *topDialog() {
        const auto modals = window->openModals();
        if (modals.isEmpty()) return nullptr;
        return qobject_cast<T *>(modals.last()->dialog());
    }
    // Sends a mouse move with no button held straight to w, at the widget-local point and its
    // global equivalent. sendEvent delivers it at once, so hover state can be read on the next
    // line without a real cursor.
    void hover(QWidget *w, QPointF at) {
        QMouseEvent move(QEvent::MouseMove, at, w->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QApplication::sendEvent(w, &move);
    }
    // Puts w in a new vertical layout on home with a stretch under it, so it keeps its own height
    // instead of filling the page. It then settles, so geometry is final before the test reads it.
    QWidget *place(QWidget *w, int width = 900) {
        auto *l = new QVBoxLayout(home);
        l->addWidget(w);
        l->addStretch(1);
        // A widget that reports no height for the width (zero or -1) gets 400; a widget reporting
        // 320 at 900 is sized 900 by 320.
        w->resize(width, w->heightForWidth(width) > 0 ? w->heightForWidth(width) : 400);
        settle();
        return w;
    }
};

// Builds three series of unequal coverage over four games: points complete, assists with a gap at
// the second game, and TS% only for the first two. Tooltips can then be checked on a full value, a
// gap and a series that has ended.
MultiMetricChartInput threeSeries() {
    MultiMetricChartInput input;
    putChartSeries(input.series, "PTS/jogo", {60, 72, 55, 80});
    putChartSeries(input.series, "AST/jogo", {10, std::nullopt, 14, 9});
    putChartSeries(input.series, "TS%", {48, 52});
    input.xLabels = QList<ChartPointLabel>{
        {"TIGRES", "01/03"}, {"LEÕES", "08/03"}, {"URSOS", "15/03"}, {"FALCÕES", "22/03"}};
    return input;
}

} // namespace

TEST_F(ReportKitWidgets, HoveringTheChartShowsTheNearestPointsTooltip) {
    auto *chart = new MultiMetricChart(threeSeries());
    place(chart);
    MultiMetricChartCanvas *canvas = chart->canvas();
    ASSERT_GT(canvas->height(), 0);
    const ChartPlot plot = canvas->plot();
    // Just right of the second position: snaps to it.
    hover(canvas, QPointF(chartXAt(plot, 1, 4) + 10, plot.top + 20));
    // chartXAt(plot, 1, 4) is the x of the second of four positions; a cursor ten pixels right of
    // it still snaps to index 1.
    ASSERT_EQ(canvas->hoverIndex(), 1);
    const auto lines = canvas->tooltipLines();
    // One heading line plus one line per series; the heading counts games from one, so index 1
    // reads "Jogo 2".
    ASSERT_EQ(lines.size(), 4);
    EXPECT_EQ(lines[0].label, "Jogo 2");
    EXPECT_EQ(lines[1].label + ": " + lines[1].value, "PTS/jogo: 72");
    // The assists gap at this game shows as a dash instead of dropping the line.
    EXPECT_EQ(lines[2].value, "—");
    EXPECT_EQ(lines[3].value, "52");
    // The cursor line sits on the snapped position, not at the mouse's x.
    EXPECT_DOUBLE_EQ(canvas->hoverX(), chartXAt(plot, 1, 4));
    // Left of the plot: the cursor stays; leaving the chart clears it.
    hover(canvas, QPointF(plot.left - 20, plot.top + 20));
    EXPECT_EQ(canvas->hoverIndex(), 1);
    hover(canvas, QPointF(chartXAt(plot, 3, 4), plot.top + 20));
    EXPECT_EQ(canvas->hoverIndex(), 3);
    EXPECT_EQ(canvas->tooltipLines().size(), 3); // TS% ends before the last game
    QEvent leave(QEvent::Leave);
    // A Leave event clears the hover entirely, unlike a move outside the plot.
    QApplication::sendEvent(canvas, &leave);
    EXPECT_EQ(canvas->hoverIndex(), std::nullopt);
}

TEST_F(ReportKitWidgets, ChartLabelsNeverRunIntoEachOtherNorPastTheEdge) {
    // The long names fall on the last game of each season below.
    const QStringList opponents{"Corinthians", "Flamengo", "Pinheiros", "Minas",
                                "Paulistano",  "Bauru",    "Mogi",      "Unifacisa"};
    // Builds a panel of one points series over the given number of games. Values cycle from 60 to
    // 84 through (i * 7) % 25, opponents cycle through the eight names, and dates are three days
    // apart. At 40 games the last index, 39, falls on name 39 % 8 = 7.
    const auto panelWith = [&](int games) {
        EvolutionSeries points{"PTS", "PTS/jogo", {}, QColor(0xFF3A6BFF), QString("pontos"), false};
        QList<ChartPointLabel> labels;
        for (int i = 0; i < games; ++i) {
            points.values.append(60 + (i * 7) % 25);
            labels.append({opponents[i % opponents.size()],
                           QDate(2026, 3, 1).addDays(3 * i).toString("dd/MM")});
        }
        return new EvolutionChartPanel({points}, labels);
    };
    // Returns the indices of the x labels the canvas chose to draw, checking that each box lies
    // inside the canvas and that no two overlap. Only EXPECT can be used here, since ASSERT needs
    // a void function and this lambda returns a list.
    const auto drawnLabels = [](const MultiMetricChartCanvas *canvas) {
        QList<int> drawn;
        const auto spots = canvas->xLabelSpots();
        for (qsizetype a = 0; a < spots.size(); ++a) {
            drawn << spots[a].index;
            EXPECT_TRUE(QRectF(canvas->rect()).contains(spots[a].box)) << spots[a].index;
            for (qsizetype b = a + 1; b < spots.size(); ++b)
                EXPECT_FALSE(spots[a].box.intersects(spots[b].box))
                    << spots[a].index << " and " << spots[b].index;
        }
        return drawn;
    };
    // The window must be wider than the 1240 the panels are placed at.
    window->resize(1280, 800);
    auto *season = panelWith(40);
    auto *fewGames = panelWith(5);
    auto *both = new QWidget();
    auto *bl = new QVBoxLayout(both);
    bl->addWidget(season);
    bl->addWidget(fewGames);
    place(both, 1240);
    // Guards that the season chart really is wide, so any skipped labels come from thinning forty
    // labels and not from a cramped layout.
    ASSERT_GT(season->chart()->canvas()->width(), 1000);
    const QList<int> seasonLabels = drawnLabels(season->chart()->canvas());
    ASSERT_FALSE(seasonLabels.isEmpty());
    // However many labels are skipped in between, the first and last games keep theirs.
    EXPECT_EQ(seasonLabels.first(), 0);
    EXPECT_EQ(seasonLabels.last(), 39);
    // Five games leave room for every label.
    EXPECT_EQ(drawnLabels(fewGames->chart()->canvas()), QList<int>({0, 1, 2, 3, 4}));
}

// A season of 59 games against two clubs whose names differ in their last letter: each
// label under the axis keeps the end that tells them apart, the whole name in the tooltip.
TEST_F(ReportKitWidgets, ChartLabelsKeepTheEndThatTellsClubsApart) {
    const QString a = QStringLiteral("ASSOCIAÇÃO ATLÉTICA VILA NOVA A");
    const QString b = QStringLiteral("ASSOCIAÇÃO ATLÉTICA VILA NOVA B");
    QList<std::pair<QString, DateTime>> games;
    EvolutionSeries points{"PTS", "PTS/jogo", {}, QColor(0xFF3A6BFF), QString("pontos"), false};
    // Even i gets name a and odd i gets name b, four days apart, so neighbouring labels alternate
    // between the two names.
    for (int i = 0; i < 59; ++i) {
        games.append({i % 2 ? b : a, dateTimeOfDay(QDate(2025, 1, 5).addDays(4 * i))});
        points.values.append(60 + (i * 7) % 25);
    }
    auto *panel = new EvolutionChartPanel({points}, chartPointLabelsFor(games));
    place(panel);
    // Each width is applied to the window and settled before the canvas is measured.
    for (const int width : {800, 1280, 1920}) {
        SCOPED_TRACE(width);
        window->resize(width, 900);
        settle();
        MultiMetricChartCanvas *canvas = panel->chart()->canvas();
        ASSERT_GT(canvas->width(), width - 200);
        // repaint paints at once, so the notes read next reflect this width and not the previous
        // one.
        canvas->repaint();
        int clubs = 0;
        for (const FittedTextNote &n : fittedTextNotes(canvas)) {
            if (n.whole != a && n.whole != b) continue; // the dates
            ++clubs;
            // right(6) of each name is "NOVA A" or "NOVA B", the part that tells them apart. A cut
            // label must keep it after the ellipsis and still fit its room.
            EXPECT_TRUE(n.shown.contains(kEllipsis)) << n.shown.toStdString();
            EXPECT_TRUE(n.shown.endsWith(n.whole.right(6))) << n.shown.toStdString();
            EXPECT_LE(n.shownWidth, n.room.width());
        }
        EXPECT_GE(clubs, 3);
        // Joining the list and comparing it with the empty string makes a failure print every text
        // that was cut with no trace.
        EXPECT_EQ(test::textsCutWithoutTrace(canvas).join(u'\n').toStdString(), "");
    }
}

TEST_F(ReportKitWidgets, ChartWithoutValuesSaysSoAndPanelSwitchesSeries) {
    MultiMetricChartInput empty;
    putChartSeries(empty.series, "PTS/jogo", {std::nullopt, std::nullopt});
    auto *chart = new MultiMetricChart(empty);
    // Every value is null, so the chart shows its no-data state.
    EXPECT_TRUE(chart->showsNoData());
    // The chart was never given a parent, so the test deletes it itself.
    delete chart;

    QList<EvolutionSeries> series{
        {"PTS", "PTS/jogo", {60, 70}, QColor(0xFF3A6BFF), QString("pontos por jogo"), false},
        {"TS%", "TS%", {48, 50}, QColor(0xFF158A4E), QString("%"), true},
    };
    auto *panel = new EvolutionChartPanel(series);
    place(panel);
    // Both series start visible, and with two of them the note describes one axis per metric.
    EXPECT_EQ(panel->visibleNames(), QStringList({"PTS", "TS%"}));
    EXPECT_TRUE(panel->noteText().startsWith("Cada métrica"));
    // Hiding points leaves only TS%, so the note and the unit caption switch to the percentage
    // form of the one metric shown.
    panel->chips()[0]->click();
    EXPECT_EQ(panel->visibleNames(), QStringList({"TS%"}));
    EXPECT_EQ(panel->noteText(), "Eixo em porcentagem da métrica selecionada.");
    EXPECT_EQ(panel->chart()->canvas()->input().unitCaption, "%");
    panel->chips()[1]->click(); // the last one stays on
    EXPECT_EQ(panel->visibleNames(), QStringList({"TS%"}));
    series.append(
        {"AST", "AST/jogo", {5, 6}, QColor(0xFFA855F7), QString("assistências por jogo"), false});
    // After the new series arrive, points stays hidden and TS% stays shown, while the added
    // assists series comes in visible, in series order.
    panel->setSeries(series);
    EXPECT_EQ(panel->visibleNames(), QStringList({"TS%", "AST"}));
}

TEST_F(ReportKitWidgets, FilterDialogEditsTheFilter) {
    ReportsFilterState initial;
    initial.competition = "Copa"; // not offered: dropped
    initial.opponent = "TIGRES";
    ReportsFiltersOptions options;
    options.opponentOptions = {"LEÕES", "TIGRES"};
    options.competitionOptions = {"Liga"};
    // The metrics row shows whatever this callback returns.
    options.metricsSummary = [] { return QString("Todas as 5"); };
    // The outer optional stays empty until the dialog finishes, and the inner one is empty on
    // cancel. The shared pointer lets the continuation and the test read the same storage.
    auto result = std::make_shared<std::optional<std::optional<ReportsFilterState>>>();
    // ctx is the context the continuation is tied to; it lives until the test ends.
    QObject ctx;
    QCoro::connect(showReportsFiltersDialog(home, initial, options), &ctx,
                   [result](std::optional<ReportsFilterState> f) { *result = f; });
    settle();
    auto *dialog = topDialog<ReportsFiltersDialog>();
    ASSERT_TRUE(dialog);
    // The dropped competition leaves the row at its clearing value.
    EXPECT_EQ(dialog->rowValue("Campeonato"), "Todos os campeonatos");
    EXPECT_EQ(dialog->rowValue("Adversário"), "TIGRES");
    EXPECT_EQ(dialog->rowValue("Estatísticas dos cartões e gráficos"), "Todas as 5");
    // No exercise options are given, so that row is absent.
    EXPECT_FALSE(dialog->rowLabelled("Exercício da seção Treinos"));
    // With no game count and no dates, the first period choice is the selected one.
    EXPECT_TRUE(dialog->periodChoices()[0].second);

    // Choosing "Últimos 5 jogos" selects it alone and turns the earlier choice off.
    dialog->periodChip(1)->click();
    EXPECT_EQ(dialog->periodChoices()[1], std::make_pair(QString("Últimos 5 jogos"), true));
    EXPECT_FALSE(dialog->periodChoices()[0].second);

    // The competition picker: choosing the first row clears, a row sets.
    dialog->rowLabelled("Campeonato")->click();
    settle();
    // The picker opens as a second modal over the filter dialog.
    auto *picker = window->openModals().last()->dialog();
    ASSERT_EQ(picker->objectName(), "ReportOptionPicker");
    QList<AppModalRow *> rows = picker->findChildren<AppModalRow *>();
    // One clearing row plus the single offered competition. The first row is selected because the
    // initial competition was dropped.
    ASSERT_EQ(rows.size(), 2);
    EXPECT_TRUE(rows[0]->isSelected());
    rows[1]->click();
    // Waits up to 20 seconds for the picker to close, leaving only the filter dialog.
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->openModals().size() == 1; }, 20000));
    settle();
    EXPECT_EQ(dialog->rowValue("Campeonato"), "Liga");

    dialog->actionButton("Aplicar")->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return result->has_value(); }, 20000));
    ASSERT_TRUE(result->has_value() && result->value().has_value());
    const ReportsFilterState f = *result->value();
    // The period chip gave the game count and the picker gave the competition; the opponent came
    // through unchanged and no start date was set.
    EXPECT_EQ(f.lastGames, 5);
    EXPECT_EQ(f.competition, "Liga");
    EXPECT_EQ(f.opponent, "TIGRES");
    EXPECT_FALSE(f.from);
}

// The option rows reach the dialog's right inset, as the description and the buttons do,
// with the longest values (a club name, a competition) cut with the whole in the tooltip.
TEST_F(ReportKitWidgets, FilterRowsSpanTheDialogsWidth) {
    const QString club = QStringLiteral(
        "ASSOCIAÇÃO ATLÉTICA RECREATIVA E CULTURAL DOS AMIGOS DO BASQUETE DE VILA NOVA A");
    ReportsFilterState initial;
    initial.opponent = club;
    ReportsFiltersOptions options;
    options.opponentOptions = {club};
    options.metricsSummary = [] { return QString("Todas as 5"); };
    options.exerciseSummary = [] { return QString("Salto vertical"); };
    // A coroutine that finishes at once, given along with the exercise summary.
    options.onEditExercise = [](QWidget *) -> QCoro::Task<> { co_return; };
    for (const QSize size : {QSize(800, 700), QSize(1280, 800)}) {
        SCOPED_TRACE(size.width());
        window->resize(size);
        settle();
        // Each size gets its own ctx, so the continuation ends with the iteration.
        QObject ctx;
        QCoro::connect(showReportsFiltersDialog(home, initial, options), &ctx,
                       [](std::optional<ReportsFilterState>) {});
        settle();
        auto *dialog = topDialog<ReportsFiltersDialog>();
        ASSERT_TRUE(dialog);
        // A body of at most 430 between the insets of 22.
        EXPECT_LE(dialog->width(), 430 + 44);
        // The right edge shared by the buttons and the rows, 22 in from the dialog's side; at the
        // 474 maximum that is 452.
        const int right = dialog->width() - 22;
        // Maps a widget's right edge into dialog coordinates.
        const auto rightEdge = [&](QWidget *w) {
            return w->mapTo(dialog, QPoint(w->width(), 0)).x();
        };
        EXPECT_EQ(rightEdge(dialog->actionButton("Aplicar")), right);
        for (const char *label : {"Adversário", "Campeonato", "Estatísticas dos cartões e gráficos",
                                  "Exercício da seção Treinos"}) {
            QAbstractButton *row = dialog->rowLabelled(QString::fromUtf8(label));
            ASSERT_TRUE(row) << label;
            EXPECT_EQ(row->mapTo(dialog, QPoint()).x(), 22) << label;
            EXPECT_EQ(rightEdge(row), right) << label;
        }
        // rowValue returns the whole name even though the drawn text is cut.
        EXPECT_EQ(dialog->rowValue("Adversário"), club);
        // The dialog is dismissed so the next size starts with no modal open.
        window->openModals().last()->dismiss();
        settle();
        ASSERT_TRUE(window->openModals().isEmpty());
    }
}

// The opponent picker of a season with clubs that differ in their last letter and one of
// 200 characters: every row is as tall as its text at the width it is drawn at, and the long
// club keeps both its start and its end.
TEST_F(ReportKitWidgets, OpponentRowsTakeTheHeightOfTheirWidth) {
    // Cut to exactly 200 characters, so the name ends wherever that cut falls.
    const QString longClub =
        QStringLiteral("ASSOCIAÇÃO ATLÉTICA RECREATIVA, ESPORTIVA E CULTURAL DOS AMIGOS DO "
                       "BASQUETE DO BAIRRO DE VILA NOVA, DA CIDADE DE SÃO JOSÉ DOS CAMPOS, NO "
                       "VALE DO PARAÍBA PAULISTA, FUNDADA EM MIL NOVECENTOS E CINQUENTA E DOIS")
            .left(200);
    const QStringList opponents{QStringLiteral("ASSOCIAÇÃO ATLÉTICA VILA NOVA A"),
                                QStringLiteral("ASSOCIAÇÃO ATLÉTICA VILA NOVA B"),
                                QStringLiteral("ASSOCIAÇÃO ATLÉTICA SOROCABA"), longClub,
                                QStringLiteral("TIGRES")};
    for (const QSize size : {QSize(800, 700), QSize(1280, 800), QSize(1920, 1080)}) {
        SCOPED_TRACE(size.width());
        window->resize(size);
        settle();
        QObject ctx;
        QCoro::connect(pickReportOption(home, QString(), QStringLiteral("Todos os adversários"),
                                        opponents, QStringLiteral("Adversário")),
                       &ctx, [](auto) {});
        settle();
        QWidget *picker = window->openModals().last()->dialog();
        ASSERT_EQ(picker->objectName(), "ReportOptionPicker");
        EXPECT_LE(picker->width(), 440);
        const QList<AppModalRow *> rows = picker->findChildren<AppModalRow *>();
        // The picker adds one clearing row before the options, so rows[4] is opponents[3], the
        // long club.
        ASSERT_EQ(rows.size(), opponents.size() + 1);
        QSet<int> oneLineHeights;
        for (AppModalRow *row : rows) {
            SCOPED_TRACE(row->accessibleName().toStdString());
            // At every window size, each row is exactly as tall as its height for its own width.
            EXPECT_EQ(row->height(), row->heightForWidth(row->width()));
            const AppText *label = row->findChild<AppText *>();
            // A label shorter than twice its font size counts as one line. Collecting those rows'
            // heights shows whether all one-line rows share one height.
            if (label->height() < 2 * label->textStyle().size) oneLineHeights.insert(row->height());
        }
        // "Todos", "SOROCABA" and "TIGRES" at least are one line, all rows of one height.
        EXPECT_EQ(oneLineHeights.size(), 1);
        rows[4]->findChild<AppText *>()->repaint();
        const QList<FittedTextNote> longNotes = fittedTextNotes(rows[4]->findChild<AppText *>());
        ASSERT_EQ(longNotes.size(), 1);
        EXPECT_TRUE(longNotes[0].shown.contains(kEllipsis));
        // section(u' ', -1) is the last blank-separated word of the cut name, which must survive
        // after the ellipsis.
        EXPECT_TRUE(longNotes[0].shown.endsWith(longClub.section(u' ', -1)))
            << longNotes[0].shown.toStdString();
        EXPECT_EQ(rows[4]->findChild<AppText *>()->toolTip(), longClub);
        // Dismissed so the next size opens a fresh picker.
        window->openModals().last()->dismiss();
        settle();
    }
}

TEST_F(ReportKitWidgets, FilterDialogClearThenCancelGivesNothing) {
    ReportsFilterState initial;
    initial.lastGames = 5;
    auto result = std::make_shared<std::optional<std::optional<ReportsFilterState>>>();
    QObject ctx;
    QCoro::connect(showReportsFiltersDialog(home, initial, {}), &ctx,
                   [result](std::optional<ReportsFilterState> f) { *result = f; });
    settle();
    auto *dialog = topDialog<ReportsFiltersDialog>();
    ASSERT_TRUE(dialog);
    // Clearing empties only the working filter; nothing is returned yet.
    dialog->actionButton("Limpar")->click();
    EXPECT_FALSE(dialog->workingFilter().hasFilters());
    dialog->actionButton("Cancelar")->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return result->has_value(); }, 20000));
    ASSERT_TRUE(result->has_value());
    // Cancel finishes with an empty inner optional, so the cleared filter is discarded too.
    EXPECT_FALSE(result->value().has_value());
}

TEST_F(ReportKitWidgets, DateRangePickerReturnsTheRangeOrNothing) {
    // From the filter dialog: a range replaces "Últimos 5 jogos".
    ReportsFilterState initial;
    initial.lastGames = 5;
    QObject ctx;
    QCoro::connect(showReportsFiltersDialog(home, initial, {}), &ctx,
                   [](std::optional<ReportsFilterState>) {});
    settle();
    auto *filters = topDialog<ReportsFiltersDialog>();
    ASSERT_TRUE(filters);
    // The third period chip opens the date range picker over the filter dialog.
    filters->periodChip(2)->click();
    settle();
    auto *picker = topDialog<CompactDateRangeDialog>();
    ASSERT_TRUE(picker);
    // With no range chosen, OK is disabled and there is nothing to clear.
    EXPECT_FALSE(picker->okButton()->isEnabled());
    EXPECT_TRUE(picker->clearButton()->isHidden());
    const QDate month = picker->displayedMonth();
    EXPECT_EQ(month, QDate(QDate::currentDate().year(), QDate::currentDate().month(), 1));
    // Day 10 is picked first and then day 5; the caption checked below shows the picker orders
    // them as 5 to 10.
    picker->dayCell(10)->click();
    settle();
    picker->dayCell(5)->click();
    settle();
    EXPECT_TRUE(picker->okButton()->isEnabled());
    EXPECT_EQ(picker->captionText(),
              QDate(month.year(), month.month(), 5).toString("dd/MM/yyyy") + " – " +
                  QDate(month.year(), month.month(), 10).toString("dd/MM/yyyy"));
    picker->okButton()->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->openModals().size() == 1; }, 20000));
    settle();
    const ReportsFilterState f = filters->workingFilter();
    // Applying a range clears the game count.
    EXPECT_FALSE(f.lastGames);
    ASSERT_TRUE(f.from && f.to);
    EXPECT_EQ(dayOf(*f.from), QDate(month.year(), month.month(), 5));
    EXPECT_EQ(dayOf(*f.to), QDate(month.year(), month.month(), 10));
    EXPECT_TRUE(filters->periodChoices()[2].second);

    // Reopened with the range; a cancel changes nothing.
    filters->periodChip(2)->click();
    settle();
    picker = topDialog<CompactDateRangeDialog>();
    ASSERT_TRUE(picker);
    // The picker reopens holding the chosen range.
    EXPECT_TRUE(picker->selection().complete());
    // Moving a month back and forward again, then cancelling, must leave the working range as it
    // was.
    picker->showPreviousMonth();
    picker->showNextMonth();
    picker->cancelButton()->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->openModals().size() == 1; }, 20000));
    settle();
    EXPECT_EQ(filters->workingFilter().from, f.from);

    // Directly: from January the previous month is December of the year before.
    ReportDateRange jan{dateTimeOfDay(QDate(2025, 1, 3)), dateTimeOfDay(QDate(2025, 1, 3))};
    auto range = std::make_shared<std::optional<std::optional<ReportDateRange>>>();
    QCoro::connect(showCompactDateRangePicker(home, jan), &ctx,
                   [range](std::optional<ReportDateRange> r) { *range = r; });
    settle();
    picker = topDialog<CompactDateRangeDialog>();
    ASSERT_TRUE(picker);
    // Going back from January 2025 rolls the year to December 2024.
    picker->showPreviousMonth();
    EXPECT_EQ(picker->monthTitleText(), "Dezembro 2024");
    // Day 30 of December starts the range. Two steps forward reach February 2025, where day 2 ends
    // it, giving 30 December 2024 to 2 February 2025.
    picker->dayCell(30)->click();
    picker->showNextMonth();
    picker->showNextMonth();
    picker->dayCell(2)->click(); // across two month boundaries
    picker->okButton()->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return range->has_value(); }, 20000));
    ASSERT_TRUE(range->has_value() && range->value().has_value());
    EXPECT_EQ(dayOf((*range)->value().start), QDate(2024, 12, 30));
    EXPECT_EQ(dayOf((*range)->value().end), QDate(2025, 2, 2));
}

TEST_F(ReportKitWidgets, MetricsDialogKeepsHiddenChoicesAndCountsShownOnes) {
    using K = StatKey;
    auto result = std::make_shared<std::optional<std::optional<MetricsConfigResult>>>();
    QObject ctx;
    QCoro::connect(
        showReportMetricsConfigDialog(home, {K::pts, K::ast}, {K::pts, K::badRead}, true), &ctx,
        [result](std::optional<MetricsConfigResult> r) { *result = r; });
    settle();
    QWidget *dialog = window->openModals().last()->dialog();
    AppButton *apply = nullptr;
    // The button's text carries a count, so it is found by its prefix.
    for (auto *b : dialog->findChildren<AppButton *>())
        if (b->text().startsWith("Aplicar")) apply = b;
    ASSERT_TRUE(apply);
    // Of the two chosen metrics, only pts is in the first list passed, and the count reads 1:
    // badRead is kept but not counted.
    EXPECT_EQ(apply->text(), "Aplicar (1)");
    QAbstractButton *astRow = nullptr;
    for (auto *b : dialog->findChildren<AppTappable *>())
        if (b->text() == "Assistências") astRow = b;
    ASSERT_TRUE(astRow);
    astRow->click();
    EXPECT_EQ(apply->text(), "Aplicar (2)");
    apply->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return result->has_value(); }, 20000));
    ASSERT_TRUE(result->has_value() && result->value().has_value());
    // Earlier choices keep their order, including the uncounted badRead, and the newly ticked
    // assists is appended.
    EXPECT_EQ((*result)->value().metrics, QList<K>({K::pts, K::badRead, K::ast}));
    EXPECT_TRUE((*result)->value().showRadarChart);
    EXPECT_TRUE((*result)->value().showEvolutionChart);
}

TEST_F(ReportKitWidgets, CollapsedSectionBuildsItsBodyOnFirstOpening) {
    int builds = 0;
    auto *section = new CollapsibleSection(
        "Jogos", glyph::basketball, false,
        [&builds] {
            ++builds;
            // The cast makes the lambda's deduced return type QWidget * instead of QLabel *.
            return static_cast<QWidget *>(new QLabel("corpo"));
        },
        QString("3 jogos no período"));
    place(section);
    // Placing a collapsed section does not build its body.
    EXPECT_EQ(builds, 0);
    EXPECT_FALSE(section->body());
    section->header()->click();
    // The first opening builds the body once and shows it at full height.
    EXPECT_EQ(builds, 1);
    EXPECT_TRUE(section->isExpanded());
    EXPECT_DOUBLE_EQ(section->heightFactor(), 1);
    section->header()->click();
    // Collapsing keeps the built body and brings the height factor to 0.
    EXPECT_TRUE(section->body()); // kept, clipped to nothing
    EXPECT_DOUBLE_EQ(section->heightFactor(), 0);
    section->header()->click();
    // Reopening reuses the kept body, so the builder has still run only once.
    EXPECT_EQ(builds, 1);
}

TEST_F(ReportKitWidgets, FilterChipsRemoveOneFilterOrAll) {
    ReportsFilterState f;
    f.lastGames = 5;
    f.competition = "Liga";
    std::optional<ReportsFilterState> changed;
    auto *chips = new ActiveFilterChips(f, [&](const ReportsFilterState &n) { changed = n; });
    place(chips);
    // One chip per active filter: the game count and the competition.
    ASSERT_EQ(chips->chips().size(), 2);
    // Removing the first chip clears only the game count; the competition remains in the new state
    // handed to the callback.
    chips->chips()[0]->removeButton()->click();
    ASSERT_TRUE(changed);
    EXPECT_FALSE(changed->lastGames);
    EXPECT_EQ(changed->competition, "Liga");
    // Clear all hands the callback a state with no filters.
    chips->clearAllButton()->click();
    EXPECT_FALSE(changed->hasFilters());

    // With no filters there are no chips and no clear-all button at all, so the getter returns
    // null.
    auto *none = new ActiveFilterChips(ReportsFilterState{}, {});
    EXPECT_TRUE(none->chips().isEmpty());
    EXPECT_FALSE(none->clearAllButton());
    delete none;

    // A crest whose picture is gone shows its monogram.
    ReportCrest crest("L", QString("/nao/existe.png"));
    EXPECT_FALSE(crest.showsImage());
}
