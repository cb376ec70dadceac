/*
 * ReportsScreen is the athlete report. On top of the base's team, filter and statistics it keeps a
 * chosen player and a comparison mode. Each render loads stored metrics once, then tries the
 * loading view and the no-team notice, settles team and player, and refreshes the cached model. It
 * builds a new ReportsPlayerTab only when the body key changed, carrying over the old tab's
 * section states and scroll position. PDF export assembles its input in pdfInput and hands it to
 * m_exporter through the base's runExport.
 */
#include "presentation/reports/reports_screen.h"

#include "core/app_context.h"
#include "core/app_state/app_state_notifier.h"
#include "core/theme/app_icons.h"
#include "core/utils/fire_and_forget.h"
#include "domain/text.h"
#include "presentation/kit/user_feedback.h"
#include "presentation/reports/logic/report_kit_logic.h"
#include "presentation/reports/widgets/report_stat_detail.h"
#include "presentation/reports/widgets/reports_filters.h"
#include "presentation/reports/widgets/reports_player_tab.h"
#include "presentation/reports/widgets/reports_utils.h"

#include <QSet>

#include <algorithm>

namespace tessaly {

// The default statistics are points, TS%, assists, offensive and defensive rebounds, in that
// order, until loadMetricsOnce replaces them with the stored choice.
ReportsScreen::ReportsScreen(AppContext &context, ReportTrainingFactory training,
                             std::optional<qint64> initialTeamId,
                             std::optional<qint64> initialPlayerId,
                             std::optional<QString> initialCompetition, QWidget *parent)
    : ReportScreenBase(
          context, std::move(training), initialTeamId, std::move(initialCompetition),
          {StatKey::pts, StatKey::tsPercent, StatKey::ast, StatKey::oreb, StatKey::dreb},
          QStringLiteral("Relatório do atleta"), parent),
      m_initialPlayerId(initialPlayerId), m_playerId(initialPlayerId) {
    setObjectName(QStringLiteral("ReportsScreen"));
    // The exporter captures the context by reference, like m_context, so the context must outlive
    // the screen.
    m_exporter = [&context](QWidget *ctx, PlayerReportPdfInput in) {
        return exportPlayerReportPdf(ctx, context.shareOrPrint(), in.teamGames, in.teamStats,
                                     in.mode, in.metrics, in.playerGames, in.playerName, in.jersey,
                                     in.playerStats, in.teamId, in.teamName, in.teams);
    };
    // The forced first render builds a body even though nothing has been shown yet.
    render(currentState(), true);
}

ReportsPlayerTab *ReportsScreen::tab() const { return qobject_cast<ReportsPlayerTab *>(body()); }

QList<Player> ReportsScreen::teamPlayers(const ServerDataState &data) const {
    QList<Player> out;
    // Returns an empty list without a team. stable_sort keeps the data's order among players that
    // playerBefore ranks equal.
    if (!m_teamId) return out;
    for (const Player &p : data.players)
        if (p.teamId == *m_teamId) out.append(p);
    std::stable_sort(out.begin(), out.end(), playerBefore);
    return out;
}

QList<Player> ReportsScreen::settlePlayer(const ServerDataState &data) {
    const QList<Player> players = teamPlayers(data);
    // A player is kept only if they belong to the current team. Otherwise the first sorted player
    // is taken, or none when the team has no players, for example right after setTeam cleared the
    // choice.
    bool knownPlayer = false;
    for (const Player &p : players)
        if (m_playerId && p.id == *m_playerId) knownPlayer = true;
    if (!knownPlayer)
        m_playerId = players.isEmpty() ? std::nullopt : std::optional<qint64>(players.first().id);
    return players;
}

// The model is computed once per set of inputs: the lists by their counters, the coach's
// choices by value.
ReportsScreen::ModelInputs ReportsScreen::computeModel(const AppState &state,
                                                       const ServerDataState &data) {
    ModelInputs inputs;
    inputs.versions = m_packer.versions();
    inputs.teamId = *m_teamId;
    inputs.playerId = m_playerId;
    inputs.filter = m_filter;
    inputs.metrics = m_metrics;
    inputs.mode = m_mode;
    // The model is recomputed only when a player is chosen and either the inputs differ or there
    // is no model yet. Without a player, m_model keeps its last value, but buildReport then passes
    // none.
    if (m_playerId && (inputs != m_modelInputs || !m_model)) {
        const QList<Game> games = filterGamesForTeam(data.games, data.teams, m_filter, *m_teamId);
        m_model =
            computePlayerReport(data, *m_playerId, games, m_metrics, m_mode, state.gameStarters,
                                state.substitutions, state.gameQuarterDurations);
        m_modelInputs = inputs;
    }
    return inputs;
}

void ReportsScreen::render(const AppState &state, bool force) {
    // loadMetricsOnce reads the stored names only on the first render.
    loadMetricsOnce(state.enabledReportPlayerMetrics);
    if (renderLoading(state, force)) return;
    const ServerDataState &data = m_packer.pack(state);
    if (renderNoTeam(state, data, force,
                     QStringLiteral("Nenhum relatório de atleta disponível ainda"),
                     QStringLiteral("Finalize pelo menos um jogo com scout para ver os relatórios "
                                    "de atletas aqui.")))
        return;
    settleTeam(data);
    const QList<Player> players = settlePlayer(data);
    // computeModel runs here, before the comparison, so m_model is current even when the body is
    // kept. The radar flag is part of this key but not the frame key.
    const BodyKey key{frameKey(state), computeModel(state, data), m_showRadarChart};
    // The shown body is kept only when it is a report, not forced, and built from an equal key.
    if (reportIsCurrent(force) && key == m_bodyKey) return;
    m_bodyKey = key;
    buildReport(data, players, m_bodyKey.frame);
}

void ReportsScreen::buildReport(const ServerDataState &data, const QList<Player> &players,
                                const FrameKey &frame) {
    QPointer<ReportsScreen> self(this);
    const QString comparisonLabel = taskLabel(QStringLiteral("comparação"));
    ReportsPlayerTabInputs in;
    // The Comparação button is the `extra` widget, so it sits between PDF and Atualizar.
    fillTabInputs(in, frame,
                  {new ReportActionButton(
                      glyph::compareArrows, QStringLiteral("Comparação"), [self, comparisonLabel] {
                          if (self) fireAndForget(self->_openComparisonMode(), comparisonLabel);
                      })});
    in.playerId = m_playerId;
    in.players = players;
    in.showRadarChart = m_showRadarChart;
    in.comparisonMode = m_mode;
    const QString pickLabel = taskLabel(QStringLiteral("trocar atleta"));
    in.onPickPlayer = [self, pickLabel] {
        if (self) fireAndForget(self->pickPlayer(), pickLabel);
    };
    // The previous tab's section states and scroll position carry over. When the body shown is a
    // loading view or a notice, tab() is null, scroll stays 0, and nothing is restored.
    int scroll = 0;
    if (ReportsPlayerTab *old = tab()) {
        in.sectionStates = old->sectionStates();
        scroll = scrollValueOf(old->scrollArea());
    }
    // A null model is passed when no player is chosen or no model exists.
    auto *content = new ReportsPlayerTab(data, m_playerId && m_model ? &*m_model : nullptr, in);
    showReport(content, content->scrollArea(), scroll);
}

void ReportsScreen::setTeam(qint64 teamId) {
    m_teamId = teamId;
    // Clearing the player lets settlePlayer choose the first sorted player of the new team on the
    // next render.
    m_playerId.reset();
    renderNow();
}

void ReportsScreen::setPlayer(qint64 playerId, ComparisonMode mode) {
    m_playerId = playerId;
    m_mode = mode;
    renderNow();
}

QCoro::Task<> ReportsScreen::pickPlayer() {
    QPointer<ReportsScreen> self(this);
    // The state reference and the player list are only used before the await; after it, only the
    // QPointer and members are read.
    const AppState &state = currentState();
    const QList<Player> players = teamPlayers(m_packer.pack(state));
    QHash<qint64, QString> avatars;
    // Only non-empty avatar paths are passed to the picker.
    for (const Player &p : players)
        if (const QString a = state.playerAvatars.value(p.id); !a.isEmpty())
            avatars.insert(p.id, a);
    auto task = showPlayerPicker(this, players, m_playerId, avatars);
    const std::optional<qint64> chosen = co_await task;
    if (!self || !chosen) co_return;
    setPlayer(*chosen, m_mode);
}

void ReportsScreen::_avisaSemAtleta() {
    // A hidden screen shows no toast.
    if (!isVisible()) return;
    AppToastOptions options;
    options.kind = AppToastKind::warn;
    showAppToast(this, QStringLiteral("Escolha um time e um atleta primeiro."), options);
}

QCoro::Task<> ReportsScreen::_editMetrics(QWidget *context) {
    QPointer<ReportsScreen> self(this);
    // Only the team is checked here; a chosen player is not required to edit the statistics.
    if (!m_teamId) {
        _avisaSemAtleta();
        co_return;
    }
    auto task = showReportMetricsConfigDialog(context, _availableMetrics(), m_metrics,
                                              m_showEvolutionChart, m_showRadarChart, true);
    const std::optional<MetricsConfigResult> result = co_await task;
    if (!self || !result) co_return;
    m_metrics = result->metrics;
    m_showEvolutionChart = result->showEvolutionChart;
    m_showRadarChart = result->showRadarChart;
    // The choice is also stored in the app state. loadMetricsOnce has already run, so the stored
    // names do not come back into m_metrics.
    m_context.state().setReportPlayerMetrics(m_metrics);
    renderNow();
}

QCoro::Task<> ReportsScreen::_openComparisonMode() {
    QPointer<ReportsScreen> self(this);
    auto task = showComparisonModeDialog(this, m_mode);
    const std::optional<ComparisonMode> mode = co_await task;
    // A dismissed dialog (nullopt) keeps the current mode.
    if (!self || !mode) co_return;
    m_mode = *mode;
    renderNow();
}

std::optional<PlayerReportPdfInput> ReportsScreen::pdfInput(const ServerDataState &data) const {
    std::optional<Player> player;
    std::optional<Team> team;
    for (const Player &p : data.players)
        if (m_playerId && p.id == *m_playerId) player = p;
    for (const Team &t : data.teams)
        if (m_teamId && t.id == *m_teamId) team = t;
    // Returns nullopt when the chosen player or team is missing from the data, which _exportPdf
    // reports as a warning.
    if (!player || !team) return std::nullopt;
    PlayerReportPdfInput in;
    in.teamGames = filterGamesForTeam(data.games, data.teams, m_filter, team->id);
    QSet<qint64> teamGameIds, playerGameIds;
    for (const Game &g : in.teamGames) teamGameIds.insert(g.id);
    // The player's stat lines are kept only for the filtered team games, and those game ids decide
    // which team games count as the player's.
    for (const PlayerGameStats &l : data.stats)
        if (l.playerId == player->id && teamGameIds.contains(l.gameId)) {
            in.playerStats.append(l);
            playerGameIds.insert(l.gameId);
        }
    in.teamStats = teamStatsOf(data.players, data.stats, teamGameIds, team->id);
    // playerGames keeps the order of teamGames and holds only the games in which the player has a
    // stat line.
    for (const Game &g : in.teamGames)
        if (playerGameIds.contains(g.id)) in.playerGames.append(g);
    // Every mode other than vsSelf is exported as a comparison against the team.
    in.mode =
        m_mode == ComparisonMode::vsSelf ? PdfComparisonMode::vsSelf : PdfComparisonMode::vsTeam;
    in.metrics = m_metrics;
    in.playerName = capitalizeWords(player->nickname);
    in.jersey = player->jerseyNumber;
    in.teamId = team->id;
    in.teamName = team->name.toUpper();
    in.teams = data.teams;
    return in;
}

QCoro::Task<> ReportsScreen::_exportPdf() {
    // Returns at once while an export already runs, so a second click or call cannot start another
    // export.
    if (m_exporting) co_return;
    const std::optional<PlayerReportPdfInput> in = pdfInput(m_packer.pack(currentState()));
    if (!in) {
        _avisaSemAtleta();
        co_return;
    }
    // The input is captured by value, so it stays alive for the whole export started inside
    // runExport.
    auto task = runExport([this, in] { return m_exporter(this, *in); });
    co_await task;
}

} // namespace tessaly
