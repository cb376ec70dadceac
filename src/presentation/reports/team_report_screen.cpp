/*
 * Shows the team report page and keeps it in step with the app state. The constructor installs the
 * default PDF exporter and forces a first render. Each render takes the saved metric choice once,
 * then either shows a loading or no-team view or gets the model from a cache. It rebuilds the
 * content only when the frame key or the cache's compute count changes, carrying the open sections
 * and scroll position over. Team changes, metric edits and player drill-downs all return through
 * renderNow or push a ReportsScreen, and the PDF export works on a snapshot of the packed data.
 */
#include "presentation/reports/team_report_screen.h"

#include "core/app_context.h"
#include "core/app_state/app_state_notifier.h"
#include "presentation/kit/app_window.h"
#include "presentation/reports/logic/report_kit_logic.h"
#include "presentation/reports/reports_screen.h"
#include "presentation/reports/widgets/report_stat_detail.h"
#include "presentation/reports/widgets/reports_team_tab.h"

#include <QSet>

namespace tessaly {

namespace {

// The five statistics a team report starts with before any saved choice applies; the
// function-local static is built on the first call and the same list is returned by reference
// afterwards.
const QList<StatKey> &defaultTeamMetrics() {
    static const QList<StatKey> keys{StatKey::pts, StatKey::tsPercent, StatKey::ast, StatKey::oreb,
                                     StatKey::dreb};
    return keys;
}

} // namespace

TeamReportScreen::TeamReportScreen(AppContext &context, ReportTrainingFactory training,
                                   std::optional<qint64> initialTeamId,
                                   std::optional<QString> initialCompetition, QWidget *parent)
    : ReportScreenBase(context, std::move(training), initialTeamId, std::move(initialCompetition),
                       defaultTeamMetrics(), QStringLiteral("Relatório"), parent) {
    setObjectName(QStringLiteral("TeamReportScreen"));
    // The default exporter adds the context's share-or-print service to the arguments the screen
    // passes; the context is captured by reference, so it must outlive this screen, and
    // setPdfExporter can replace the whole lambda.
    m_exporter = [&context](QWidget *ctx, ServerDataState data, QList<StatKey> metrics,
                            QList<PlayerGameStats> lines, QList<Game> games, Team team) {
        return exportTeamReportPdf(ctx, context.shareOrPrint(), std::move(data), std::move(metrics),
                                   std::move(lines), std::move(games), std::move(team));
    };
    // Forced, so the first view is built even though the stored body key has never been set.
    render(currentState(), true);
}

ReportsTeamTab *TeamReportScreen::tab() const { return qobject_cast<ReportsTeamTab *>(body()); }

void TeamReportScreen::render(const AppState &state, bool force) {
    // Runs ahead of the loading check, so the saved metric choice is taken even while the loading
    // view is what shows.
    loadMetricsOnce(state.enabledReportTeamMetrics);
    if (renderLoading(state, force)) return;
    const ServerDataState &data = m_packer.pack(state);
    if (renderNoTeam(state, data, force,
                     QStringLiteral("Nenhum relatório de time disponível ainda"),
                     QStringLiteral("Finalize pelo menos um jogo com scout para ver os "
                                    "relatórios do time aqui.")))
        return;
    settleTeam(data);
    // The key holds the cache's compute count rather than the model itself, so a fresh computation
    // forces a rebuild while a cache hit under an unchanged frame keeps the widgets already shown.
    const TeamReportModel &model = m_cache.get(data, *m_teamId, m_filter, m_metrics);
    const BodyKey key{frameKey(state), m_cache.computeCount()};
    if (reportIsCurrent(force) && key == m_bodyKey) return;
    m_bodyKey = key;
    buildReport(data, model, key.frame);
}

void TeamReportScreen::buildReport(const ServerDataState &data, const TeamReportModel &model,
                                   const FrameKey &frame) {
    // Every callback handed to the tab checks this guard first, so a callback that fires after the
    // screen is deleted does nothing.
    QPointer<TeamReportScreen> self(this);
    ReportsTeamTabInputs in;
    fillTabInputs(in, frame, {});
    in.onTeamChanged = [self](qint64 id) {
        if (self) self->setTeam(id);
    };
    in.onOpenPlayer = [self](qint64 playerId) {
        if (self) self->openPlayer(playerId);
    };
    in.onGoHome = [self] {
        if (!self) return;
        if (AppWindow *w = AppWindow::of(self)) w->popToFirst();
    };
    int scroll = 0;
    // The previous tab's section states and scroll offset are read before it is replaced, so a
    // rebuild after a data change neither collapses sections nor jumps back to the top.
    if (ReportsTeamTab *old = tab()) {
        in.sectionStates = old->sectionStates();
        scroll = scrollValueOf(old->scrollArea());
    }
    auto *content = new ReportsTeamTab(data, model, in);
    showReport(content, content->scrollArea(), scroll);
}

void TeamReportScreen::setTeam(qint64 teamId) {
    m_teamId = teamId;
    renderNow();
}

void TeamReportScreen::openPlayer(qint64 playerId) {
    // Opens the player page in the same team and competition filter as this report; without an
    // enclosing window nothing happens.
    if (AppWindow *w = AppWindow::of(this))
        w->pushPage(new ReportsScreen(m_context, m_trainingFactory, m_teamId, playerId,
                                      m_filter.competition));
}

QCoro::Task<> TeamReportScreen::_editMetrics(QWidget *context) {
    // Taken before the first await, because the screen may be closed while the dialog is open;
    // nothing is touched after the await unless the guard is still set.
    QPointer<TeamReportScreen> self(this);
    if (!m_teamId) co_return;
    auto task = showReportMetricsConfigDialog(context, _availableMetrics(), m_metrics,
                                              m_showEvolutionChart);
    const std::optional<MetricsConfigResult> result = co_await task;
    if (!self || !result) co_return;
    m_metrics = result->metrics;
    m_showEvolutionChart = result->showEvolutionChart;
    // Written to the app state as well, so the choice outlives this screen.
    m_context.state().setReportTeamMetrics(m_metrics);
    renderNow();
}

QCoro::Task<> TeamReportScreen::_exportPdf() {
    // A second tap during a running export, or a tap with no team, does nothing.
    if (m_exporting || !m_teamId) co_return;
    const ServerDataState data = m_packer.pack(currentState());
    std::optional<Team> team;
    // With duplicate ids the last matching team wins.
    for (const Team &t : data.teams)
        if (t.id == *m_teamId) team = t;
    if (!team) co_return;
    const QList<Game> games = filterGamesForTeam(data.games, data.teams, m_filter, *m_teamId);
    QSet<qint64> ids;
    for (const Game &g : games) ids.insert(g.id);
    // Stat lines are limited to the ids of the filtered games, so the document covers the same
    // games as the filter.
    const QList<PlayerGameStats> lines = teamStatsOf(data.players, data.stats, ids, *m_teamId);
    // The lambda holds its own copies of the packed data, so the document shows the state at the
    // moment of the tap; m_metrics is read only when the lambda runs.
    auto task = runExport([this, data, lines, games, team] {
        return m_exporter(this, data, m_metrics, lines, games, *team);
    });
    co_await task;
}

} // namespace tessaly
