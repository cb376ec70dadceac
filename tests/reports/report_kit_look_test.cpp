// Pictures of the report kit for looking at by eye. Runs only when TESSALY_SHOTS names a
// folder to write them to.
#include "kit/kit_fixture.h"

#include "presentation/kit/app_modal.h"
#include "presentation/kit/app_style.h"
#include "presentation/kit/app_text.h"
#include "presentation/kit/app_widgets.h"
#include "presentation/reports/widgets/multi_metric_chart.h"
#include "presentation/reports/widgets/report_glyphs.h"
#include "presentation/reports/widgets/report_stat_detail.h"
#include "presentation/reports/widgets/reports_filters.h"
#include "presentation/reports/widgets/reports_utils.h"

#include <QDir>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace tessaly;

namespace {

// Builds pages of report widgets on the fixture's window and saves screenshots of them and of each
// dialog.
class ReportKitLook : public test::KitFixture {
protected:
    // Waits a little past settling so any animation still running ends before the window is
    // grabbed to name.png in the folder.
    void shoot(const QString &name) {
        settle();
        QTest::qWait(30);
        window->grab().save(QDir(folder).filePath(name + ".png"));
    }
    // Dismisses every open modal and waits up to 2 s for the last one to go, so the next shot
    // shows only its own dialog.
    void closeDialogs() {
        for (AppModalRoute *r : window->openModals()) r->dismiss();
        QTest::qWaitFor([&] { return !window->hasOpenModal(); }, 2000);
        settle();
    }
    // Empty when the variable is unset, which makes the test skip.
    QString folder = qEnvironmentVariable("TESSALY_SHOTS");
};

// A card with a small muted label above a large value, as filler for the tile row.
QWidget *tile(const QString &label, const QString &value) {
    auto *card = new AppCard();
    auto *l = new QVBoxLayout(card);
    l->setContentsMargins(14, 12, 14, 12);
    l->addWidget(new AppText(label, AppTextRole::labelSmall, AppColor::textMuted));
    l->addWidget(new AppText(value, AppTextRole::headlineSmall));
    return card;
}

// Twenty games of three series whose values come from remainders, so every run draws the same
// chart.
QList<EvolutionSeries> twentyGames() {
    QList<EvolutionSeries> out{
        {"PTS", "PTS/jogo", {}, QColor(0xFF3A6BFF), QString("pontos por jogo"), false},
        {"AST", "AST/jogo", {}, QColor(0xFFA855F7), QString("assistências por jogo"), false},
        {"TS%", "TS%", {}, QColor(0xFF158A4E), QString("%"), true},
    };
    for (int i = 0; i < 20; ++i) {
        out[0].values << 55 + (i * 7) % 23;
        out[1].values << 8 + (i * 5) % 9;
        // Game 6 has no TS%, so the chart shows a gap there.
        out[2].values << (i == 6 ? std::optional<qint64>()
                                 : std::optional<qint64>(44 + (i * 3) % 15));
    }
    return out;
}

// Five opponents in turn, four days apart from 1 March 2025.
QList<ChartPointLabel> twentyLabels() {
    const QStringList names{"TIGRES", "LEÕES", "URSOS", "FALCÕES", "PANTERAS"};
    QList<ChartPointLabel> out;
    for (int i = 0; i < 20; ++i)
        out << ChartPointLabel{names[i % 5], QDate(2025, 3, 1).addDays(i * 4).toString("dd/MM")};
    return out;
}

} // namespace

// Every theme and window size pair gets the same set of shots, named by a tag such as the preset
// name followed by "-1280x800".
TEST_F(ReportKitLook, Shots) {
    if (folder.isEmpty()) GTEST_SKIP() << "TESSALY_SHOTS not set";
    for (AppThemePreset preset : {AppThemePreset::darkBlue, AppThemePreset::lightClean}) {
        for (const QSize size : {QSize(1280, 800), QSize(800, 700)}) {
            window->setThemePreset(preset);
            window->resize(size);
            const QString tag = appThemePresetName(preset) +
                                QStringLiteral("-%1x%2").arg(size.width()).arg(size.height());

            auto *page = new QWidget();
            auto *col = new QVBoxLayout(page);
            col->setContentsMargins(20, 16, 20, 16);
            col->setSpacing(10);
            ReportsFilterState f;
            f.lastGames = 5;
            f.competition = "Liga Regional";
            f.opponent = "TIGRES";
            auto *crestRow = new QHBoxLayout();
            crestRow->addWidget(new ReportCrest("L"));
            // Each result and an empty one, to show all seal looks.
            for (const QString r : {"Vitória", "Derrota", "Empate", ""})
                crestRow->addWidget(new ResultSeal(r));
            crestRow->addWidget(new GameBadge("W.O.", AppTokensOf::tokens().textMuted, true));
            crestRow->addWidget(new GameBadge("Não jogou", AppTokensOf::tokens().warn, false));
            crestRow->addStretch(1);
            col->addLayout(crestRow);
            col->addWidget(new ReportActionBar(
                {new ReportActionButton(reportGlyph::filterList, "Filtros", [] {}),
                 new ReportActionButton(reportGlyph::pictureAsPdf, "PDF", [] {}),
                 new ReportActionButton(reportGlyph::refresh, "Atualizar", [] {}),
                 new ReportStaleChip()}));
            col->addWidget(new ActiveFilterChips(f, {}));
            // Five tiles at a 9 px gap and at most 260 wide, so the row layout can be seen at both
            // widths.
            col->addWidget(new StatTileRow({tile("JOGOS", "12"), tile("PTS/JOGO", "64.3"),
                                            tile("TS%", "51.2%"), tile("AST/JOGO", "11.0"),
                                            tile("OREB/JOGO", "7.5")},
                                           9, std::nullopt, 260));
            col->addWidget(new ReportGameRowCard(
                "TIGRES", "78×65", "Vitória", DateTime::now(),
                "Liga Regional · PTS 78 · TS% 52.1% · 10 atletas",
                GameBadgeSpec{"W.O.", AppTokensOf::tokens().textMuted, true}, false, [] {}));
            // A row with no score, result or details, and with its last flag set, for the bare
            // look.
            col->addWidget(new ReportGameRowCard("LEÕES", "—", "", DateTime::now(), "",
                                                 std::nullopt, true, [] {}));
            col->addWidget(new CollapsibleSection(
                "Gráficos", reportGlyph::showChart, true,
                [] {
                    return static_cast<QWidget *>(
                        new EvolutionChartPanel(twentyGames(), twentyLabels()));
                },
                QString("Evolução por jogo do time")));
            col->addWidget(new CollapsibleSection(
                "Treinos", reportGlyph::fitnessCenter, false,
                [] { return static_cast<QWidget *>(new ChartEmptyState(1)); },
                QString("Elenco inteiro"), AppTokensOf::tokens().secondary));
            col->addWidget(new ChartEmptyState(0));
            col->addWidget(new ReportEmptyArt(QString("assets/img/art-empty-games.png"),
                                              std::nullopt, "Nenhum jogo para mostrar ainda",
                                              "Assim que você finalizar seu primeiro jogo com "
                                              "scout, o desempenho do time aparece aqui.",
                                              new ReportEmptyFilterButton([] {})));
            // The scroll area becomes the first page and also home, which the dialogs below open
            // on.
            auto *scroll = new ReportScrollArea(page);
            window->setFirstPage(scroll);
            home = scroll;
            shoot("kit-" + tag);
            // The canvas is focused and scrolled into view before its plot is read, so the hover
            // lands on a drawn chart.
            scroll->findChild<EvolutionChartPanel *>()->chart()->canvas()->setFocus();
            auto *canvas = scroll->findChild<EvolutionChartPanel *>()->chart()->canvas();
            scroll->ensureWidgetVisible(canvas);
            settle();
            const ChartPlot plot = canvas->plot();
            // A move to the x of point 17 of 20, taken from the canvas plot, brings up that game's
            // tooltip.
            QMouseEvent move(QEvent::MouseMove, QPointF(chartXAt(plot, 17, 20), 40),
                             canvas->mapToGlobal(QPointF(0, 0)), Qt::NoButton, Qt::NoButton,
                             Qt::NoModifier);
            QApplication::sendEvent(canvas, &move);
            shoot("chart-hover-" + tag);

            ReportsFiltersOptions options;
            options.opponentOptions = {"LEÕES", "TIGRES"};
            options.competitionOptions = {"Liga Regional"};
            options.metricsSummary = [] { return QString("3 de 6 marcadas"); };
            options.exerciseSummary = [] { return QString("Seção ainda carregando"); };
            options.onEditExercise = [](QWidget *) -> QCoro::Task<> { co_return; };
            // Holds the connections that take each dialog's result; the results are thrown away.
            QObject ctx;
            QCoro::connect(showReportsFiltersDialog(home, f, options), &ctx, [](auto) {});
            shoot("filters-" + tag);
            ReportDateRange range{dateTimeOfDay(QDate(2025, 3, 5)),
                                  dateTimeOfDay(QDate(2025, 3, 19))};
            // The date picker opens over the filters dialog; closeDialogs then shuts both.
            QCoro::connect(showCompactDateRangePicker(home, range), &ctx, [](auto) {});
            shoot("datepicker-" + tag);
            closeDialogs();
            QCoro::connect(showReportMetricsConfigDialog(home,
                                                         {StatKey::pts, StatKey::ast, StatKey::oreb,
                                                          StatKey::fouls, StatKey::tsPercent},
                                                         {StatKey::pts, StatKey::tsPercent}, true,
                                                         true, true),
                           &ctx, [](auto) {});
            shoot("metrics-" + tag);
            closeDialogs();
            // Line a has 2 fouls and b, a copy of it, has 5, so the foul detail shows different
            // best and worst games.
            PlayerGameStats a;
            a.gameId = 1;
            a.fg2Made = 6;
            a.fg2Miss = 4;
            a.fg3Made = 2;
            a.fg3Miss = 3;
            a.ftMade = 3;
            a.ftMiss = 1;
            a.fouls = 2;
            PlayerGameStats b = a;
            b.gameId = 2;
            b.fouls = 5;
            showStatDetailDialog(home, "3.5", StatKey::fouls, {a, b}, reportGlyph::trendingDown,
                                 "Decaindo ao longo dos jogos");
            shoot("statdetail-" + tag);
            closeDialogs();
            Game g;
            g.date = DateTime::now();
            // A detail of TIGRES 65 to 78 over both lines, with TS% and eFG% to fill the
            // percentage table.
            showGameDetailDialog(
                home, "TIGRES", 65, 78,
                {StatKey::pts, StatKey::tsPercent, StatKey::efgPercent, StatKey::ast}, g, {a, b});
            shoot("gamedetail-" + tag);
            closeDialogs();
        }
    }
}
