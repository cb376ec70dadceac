// The report kit's pieces and dialogs, and the team and player reports over three histories:
// none, a small season and forty games.
#include "shots.h"

#include "core/app_state/app_state_notifier.h"
#include "core/theme/app_icons.h"
#include "presentation/home/report_training.h"
#include "presentation/kit/app_style.h"
#include "presentation/kit/app_text.h"
#include "presentation/kit/app_widgets.h"
#include "presentation/reports/reports_screen.h"
#include "presentation/reports/team_report_screen.h"
#include "presentation/kit/multi_metric_chart.h"
#include "presentation/kit/wrap_layout.h"
#include "presentation/reports/widgets/report_stat_detail.h"
#include "presentation/reports/widgets/reports_filters.h"
#include "presentation/reports/widgets/reports_player_tab.h"
#include "presentation/reports/widgets/reports_team_tab.h"
#include "presentation/reports/widgets/reports_utils.h"
#include "reports/report_season.h"
#include "support/run_task.h"
#include "support/test_context.h"

#include <QMouseEvent>
#include <QScrollBar>
#include <QVBoxLayout>

namespace tessaly::shots {
namespace {

using test::Season;

// Forty finished games of Leões with ten athletes.
AppState fortyGames(AppState s) {
    // The one team gets id 1 and a nullopt third field. The player list is refilled with ten
    // athletes, ids 100 to 109, all on team 1. Their fourth field is p*3+1, which gives 1, 4, 7
    // and so on up to 28.
    s.teams = {Team{1, QStringLiteral("Leões"), std::nullopt}};
    s.players.clear();
    for (int p = 0; p < 10; ++p)
        s.players.append(
            Player{100 + p, 1, QStringLiteral("atleta %1").arg(p + 1), p * 3 + 1, std::nullopt});
    // Games and cached lines are cleared so that only these forty games feed the reports.
    // gameStarters is not cleared: each insert below replaces any entry with the same game id and
    // leaves other entries in place.
    s.games.clear();
    s.cachedStats.clear();
    // The rival is picked as g % 5, so the five names repeat eight times over the forty games.
    const QStringList rivals{"Tigres", "Falcões", "Ursos", "Panteras", "Águias"};
    for (int g = 0; g < 40; ++g) {
        // Ids run from 1000 to 1039, one game every four days from 5 Jan 2025. The two scores
        // range over 60..84 and 55..80. Only games whose g is a multiple of three (0, 3, ... 39,
        // fourteen in all) get "Copa"; the other twenty-six get "Liga". For example, g = 4 gives
        // 60 + 28 % 25 = 63 and 55 + 20 % 30 = 75 in "Liga".
        Game game = Season::game(1000 + g, 1, rivals[g % 5], QDate(2025, 1, 5).addDays(g * 4),
                                 60 + (g * 7) % 25, 55 + (g * 5) % 30,
                                 g % 3 ? QStringLiteral("Liga") : QStringLiteral("Copa"));
        s.games.append(game);
        QList<qint64> starters;
        for (int p = 0; p < 10; ++p) {
            // The modular formulas keep every count small and different per game and athlete. For
            // example, g = 2 and p = 3 give 5 % 6 = 5, 6 % 5 = 1, 8 % 4 = 0 and 5 % 3 = 2.
            PlayerGameStats l = Season::line(game.id, 100 + p, (g + p) % 6, (g * p) % 5,
                                             (g + 2 * p) % 4, (g + p) % 3);
            // These fields are assigned after Season::line returns, so they override whatever that
            // helper put there.
            l.fg3Made = (g * 3 + p) % 3;
            l.fg3Miss = (g + p) % 4;
            l.oreb = (g + p) % 3;
            l.dreb = (g * 2 + p) % 5;
            l.ftMade = (g + p) % 3;
            l.ftMiss = p % 2;
            s.cachedStats.append(l);
            // The first five athletes, ids 100 to 104, start every one of the forty games.
            if (p < 5) starters.append(100 + p);
        }
        s.gameStarters.insert(game.id, starters);
    }
    return s;
}

// Builds a card with a small muted label above a headline-sized value. It is used as one of the
// children handed to StatTileRow.
QWidget *tile(const QString &label, const QString &value) {
    auto *card = new AppCard();
    auto *l = new QVBoxLayout(card);
    l->setContentsMargins(14, 12, 14, 12);
    l->addWidget(new AppText(label, AppTextRole::labelSmall, AppColor::textMuted));
    l->addWidget(new AppText(value, AppTextRole::headlineSmall));
    return card;
}

// Builds three series of twenty values each. PTS runs over 55..77, AST over 8..16 and TS% over
// 44..58; for example, i = 3 gives 55 + 21 = 76 points. The seventh TS% point (i == 6) is an empty
// optional, so that series has a gap there. Only TS% has the last flag set, alongside its "%"
// unit.
QList<EvolutionSeries> twentyGames() {
    QList<EvolutionSeries> out{
        {"PTS", "PTS/jogo", {}, QColor(0xFF3A6BFF), QString("pontos por jogo"), false},
        {"AST", "AST/jogo", {}, QColor(0xFFA855F7), QString("assistências por jogo"), false},
        {"TS%", "TS%", {}, QColor(0xFF158A4E), QString("%"), true},
    };
    for (int i = 0; i < 20; ++i) {
        out[0].values << 55 + (i * 7) % 23;
        out[1].values << 8 + (i * 5) % 9;
        out[2].values << (i == 6 ? std::optional<qint64>()
                                 : std::optional<qint64>(44 + (i * 3) % 15));
    }
    return out;
}

// Gives one label per point, twenty to match twentyGames. Each label pairs a rival, cycling every
// five, with a dd/MM date four days apart from 1 March 2025; i = 19 falls 76 days later, on 16/05.
QList<ChartPointLabel> twentyLabels() {
    const QStringList names{"TIGRES", "LEÕES", "URSOS", "FALCÕES", "PANTERAS"};
    QList<ChartPointLabel> out;
    for (int i = 0; i < 20; ++i)
        out << ChartPointLabel{names[i % 5], QDate(2025, 3, 1).addDays(i * 4).toString("dd/MM")};
    return out;
}

// Lays out one column of report kit pieces fed with fixed sample values and returns it wrapped in
// a ReportScrollArea rather than the bare page. shootReportKit later finds the EvolutionChartPanel
// in this tree with findChild and dereferences it without a check, so the "Gráficos" section's
// factory must have built the panel by then.
QWidget *kitPage() {
    auto *page = new QWidget();
    auto *col = new QVBoxLayout(page);
    col->setContentsMargins(20, 16, 20, 16);
    col->setSpacing(10);
    // This filter state only feeds ActiveFilterChips below: last five games, one competition and
    // one opponent.
    ReportsFilterState f;
    f.lastGames = 5;
    f.competition = "Liga Regional";
    f.opponent = "TIGRES";
    // Side by side, running on below in a narrow window.
    auto *crests = new QWidget();
    auto *crestRow = new WrapLayout(crests, 10, 10);
    crestRow->addWidget(new ReportCrest("L"));
    for (const QString r : {"Vitória", "Derrota", "Empate", ""})
        crestRow->addWidget(new ResultSeal(r));
    crestRow->addWidget(new GameBadge("W.O.", AppTokensOf::tokens().textMuted, true));
    crestRow->addWidget(new GameBadge("Não jogou", AppTokensOf::tokens().warn, false));
    col->addWidget(crests);
    // Every action button has an empty callback, because only the bar's look is pictured.
    col->addWidget(new ReportActionBar({new ReportActionButton(glyph::filterList, "Filtros", [] {}),
                                        new ReportActionButton(glyph::pictureAsPdf, "PDF", [] {}),
                                        new ReportActionButton(glyph::refresh, "Atualizar", [] {}),
                                        new ReportStaleChip()}));
    col->addWidget(new ActiveFilterChips(f, {}));
    col->addWidget(new StatTileRow({tile("JOGOS", "12"), tile("PTS/JOGO", "64.3"),
                                    tile("TS%", "51.2%"), tile("AST/JOGO", "11.0"),
                                    tile("OREB/JOGO", "7.5")},
                                   9, std::nullopt, 260));
    // The game row is given a W.O. badge look and an empty tap handler.
    col->addWidget(new ReportGameRowCard("TIGRES", "78×65", "Vitória", QStringLiteral("28/07"),
                                         "Liga Regional · PTS 78 · TS% 52.1% · 10 atletas",
                                         GameBadgeLook{"W.O.", AppTokensOf::tokens().textMuted,
                                                       true},
                                         false, [] {}));
    col->addWidget(
        new ReportGameRowCard("LEÕES", "—", "", QStringLiteral("28/07"), "", std::nullopt, true, [] {}));
    col->addWidget(new CollapsibleSection(
        "Gráficos", glyph::showChart, true,
        [] { return static_cast<QWidget *>(new EvolutionChartPanel(twentyGames(), twentyLabels())); },
        QString("Evolução por jogo do time")));
    col->addWidget(new CollapsibleSection(
        "Treinos", glyph::fitnessCenter, false,
        [] { return static_cast<QWidget *>(new ChartEmptyState(1)); }, QString("Elenco inteiro"),
        AppTokensOf::tokens().secondary));
    col->addWidget(new ChartEmptyState(0));
    col->addWidget(new ReportEmptyArt(QString("assets/img/art-empty-games.png"), std::nullopt,
                                      "Nenhum jogo para mostrar ainda",
                                      "Assim que você finalizar seu primeiro jogo com "
                                      "scout, o desempenho do time aparece aqui.",
                                      new ReportEmptyFilterButton([] {})));
    // Callers cast this return value to QScrollArea, so it must stay a scroll area with the page
    // inside it.
    return new ReportScrollArea(page);
}

// Saves the kit page, then a hover on the chart, then each report dialog in turn, all on one
// window. Most dialogs are closed with closeModals before the next one opens, so each picture
// shows a single dialog.
void shootReportKit(Shooter &shots) {
    if (!shots.wants(QStringLiteral("report-kit"))) return;
    auto *scroll = kitPage();
    auto window = shots.window(scroll);
    shots.save(window.get(), QStringLiteral("report-kit"));

    // The canvas is scrolled into view and the events are settled before reading its plot, so the
    // computed point lies inside the visible chart.
    auto *canvas = scroll->findChild<EvolutionChartPanel *>()->chart()->canvas();
    static_cast<QScrollArea *>(scroll)->ensureWidgetVisible(canvas);
    settle();
    const ChartPlot plot = canvas->plot();
    // The move is sent straight to the canvas, at the x that chartXAt gives for index 17 of 20 and
    // at y 40. No real cursor is involved.
    QMouseEvent move(QEvent::MouseMove, QPointF(chartXAt(plot, 17, 20), 40),
                     canvas->mapToGlobal(QPointF(0, 0)), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(canvas, &move);
    shots.save(window.get(), QStringLiteral("report-kit-chart-hover"));

    QWidget *home = scroll;
    // This QObject is the context for QCoro::connect. The result handlers do nothing, and the
    // connections end when ctx is destroyed on return.
    QObject ctx;
    ReportsFilterState f;
    f.lastGames = 5;
    ReportsFiltersOptions options;
    options.opponentOptions = {"LEÕES", "TIGRES"};
    options.competitionOptions = {"Liga Regional"};
    options.metricsSummary = [] { return QString("3 de 6 marcadas"); };
    options.exerciseSummary = [] { return QString("Seção ainda carregando"); };
    options.onEditExercise = [](QWidget *) -> QCoro::Task<> { co_return; };
    // The filters dialog is not closed before the date picker opens. The date picture is taken
    // with both open, and the closeModals that follows clears them together.
    QCoro::connect(showReportsFiltersDialog(home, f, options), &ctx, [](auto) {});
    shots.save(window.get(), QStringLiteral("report-kit-filters"));
    // The range runs from the start of day on 5 March to the start of day on 19 March 2025.
    ReportDateRange range{dateTimeOfDay(QDate(2025, 3, 5)), dateTimeOfDay(QDate(2025, 3, 19))};
    QCoro::connect(showCompactDateRangePicker(home, range), &ctx, [](auto) {});
    shots.save(window.get(), QStringLiteral("report-kit-datepicker"));
    closeModals(*window);
    QCoro::connect(showReportMetricsConfigDialog(home,
                                                 {StatKey::pts, StatKey::ast, StatKey::oreb,
                                                  StatKey::fouls, StatKey::tsPercent},
                                                 {StatKey::pts, StatKey::tsPercent}, true, true,
                                                 true),
                   &ctx, [](auto) {});
    shots.save(window.get(), QStringLiteral("report-kit-metrics"));
    closeModals(*window);
    // Games 1 and 2 have identical shooting lines and differ only in fouls, 2 and 5. The fouls
    // detail is shown with the value "3.5", which is (2 + 5) / 2, and a falling-trend glyph.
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
    showStatDetailDialog(home, "3.5", StatKey::fouls, {a, b}, glyph::trendingDown,
                         "Decaindo ao longo dos jogos");
    shots.save(window.get(), QStringLiteral("report-kit-statdetail"));
    closeModals(*window);
    // A default Game with only its date set to now is enough for the game detail dialog.
    Game g;
    g.date = DateTime::now();
    showGameDetailDialog(home, "TIGRES", 65, 78,
                         {StatKey::pts, StatKey::tsPercent, StatKey::efgPercent, StatKey::ast}, g,
                         {a, b});
    shots.save(window.get(), QStringLiteral("report-kit-gamedetail"));
    closeModals(*window);
}

// Each of the three histories gets a fresh TestContext pointed at a local address on port 9, which
// is then built and awaited until loaded. The state is edited for that history and published
// before the team and player screens are pushed. The window is reset and settled at the end of
// each pass, before the context goes away.
void shootReportScreens(Shooter &shots) {
    if (!shots.wants(QStringLiteral("report-team")) &&
        !shots.wants(QStringLiteral("report-player")))
        return;
    const QStringList histories{"empty", "3games", "40games"};
    for (int which = 0; which < 3; ++which) {
        test::TestContext ctx(QStringLiteral("http://127.0.0.1:9"));
        AppStateNotifier &n = ctx.context->state();
        n.build();
        test::runTask(n.whenLoaded());
        AppState s = n.state();
        // The "empty" history keeps one team and one player, id 11, with whatever games the loaded
        // state has. The "3games" history is Season's state minus its rival game, and "40games" is
        // fortyGames.
        if (which == 0) {
            s.teams = {Team{1, QStringLiteral("Leões"), std::nullopt}};
            s.players = {Player{11, 1, QStringLiteral("ana"), 7, std::nullopt}};
        } else if (which == 1) {
            s = Season::state(s);
            s.games.removeIf([](const Game &g) { return g.id == Season::rivalGame; });
        } else {
            s = fortyGames(s);
        }
        n.publish(s);
        const QString name = histories[which];
        auto window = shots.window(new QWidget());
        auto *team = new TeamReportScreen(*ctx.context, reportTrainingFactory());
        window->pushPage(team);
        shots.save(window.get(), "report-team-" + name);
        // Only histories with games get the scrolled picture. It opens the "Jogos" section by
        // clicking its header and moves the scroll bar to half its range; a missing tab, section
        // or scroll area skips that step.
        if (which > 0 && team->tab()) {
            if (auto *sec = team->tab()->section(QStringLiteral("Jogos"))) sec->header()->click();
            if (auto *area = team->tab()->scrollArea())
                area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum() / 2);
            shots.save(window.get(), "report-team-" + name + "-scrolled");
        }
        // Player 100 is the first athlete of fortyGames; the other two histories ask for player
        // 11.
        auto *player = new ReportsScreen(*ctx.context, reportTrainingFactory(), 1, which == 2 ? 100 : 11);
        window->pushPage(player);
        shots.save(window.get(), "report-player-" + name);
        // The player screen is scrolled to a third of its range for the charts picture. It is then
        // switched to compare the same player against herself, which dereferences playerId.
        if (which > 0 && player->tab()) {
            if (auto *area = player->tab()->scrollArea())
                area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum() / 3);
            shots.save(window.get(), "report-player-" + name + "-charts");
            player->setPlayer(*player->playerId(), ComparisonMode::vsSelf);
            shots.save(window.get(), "report-player-" + name + "-self");
        }
        window.reset();
        settle();
    }
}

} // namespace

// Runs the kit pictures first and then the team and player screens. Each function returns early
// when none of its names are wanted.
void shootReports(Shooter &shots) {
    shootReportKit(shots);
    shootReportScreens(shots);
}

} // namespace tessaly::shots
