#include "presentation/reports/reports_screen.h"

#include "core/app_context.h"
#include "core/app_state/app_state_notifier.h"
#include "core/theme/app_icons.h"
#include "core/utils/fire_and_forget.h"
#include "domain/text.h"
#include "presentation/kit/app_window.h"
#include "presentation/kit/team_picker_dialog.h"
#include "presentation/kit/user_feedback.h"
#include "presentation/reports/logic/report_kit_logic.h"
#include "presentation/reports/report_screen_parts.h"
#include "presentation/reports/team_report_screen.h"
#include "presentation/reports/widgets/report_stat_detail.h"
#include "presentation/reports/widgets/reports_filters.h"
#include "presentation/reports/widgets/reports_player_tab.h"
#include "presentation/reports/widgets/reports_utils.h"

#include <QScrollBar>
#include <QSet>
#include <QVBoxLayout>

#include <algorithm>

namespace tessaly {

namespace {

void badToast(QWidget *w, const QString &text, AppToastKind kind = AppToastKind::bad) {
    AppToastOptions options;
    options.kind = kind;
    showAppToast(w, text, options);
}

} // namespace

ReportsScreen::ReportsScreen(AppContext &context, std::optional<qint64> initialTeamId,
                             std::optional<qint64> initialPlayerId,
                             std::optional<QString> initialCompetition, QWidget *parent)
    : QWidget(parent), m_context(context), m_initialTeamId(initialTeamId),
      m_initialPlayerId(initialPlayerId), m_initialCompetition(std::move(initialCompetition)),
      m_teamId(initialTeamId), m_playerId(initialPlayerId),
      m_metrics({StatKey::pts, StatKey::tsPercent, StatKey::ast, StatKey::oreb, StatKey::dreb}) {
    setObjectName(QStringLiteral("ReportsScreen"));
    if (m_initialCompetition && !m_initialCompetition->trimmed().isEmpty())
        m_filter.competition = m_initialCompetition->trimmed();
    m_exporter = [&context](QWidget *ctx, PlayerReportPdfInput in) {
        return exportPlayerReportPdf(ctx, context.shareOrPrint(), in.teamGames, in.teamStats,
                                     in.mode, in.metrics, in.playerGames, in.playerName, in.jersey,
                                     in.playerStats, in.teamId, in.teamName, in.teams);
    };
    m_bodyLayout = buildReportScreenFrame(this);
    connect(&m_context.state(), &AppStateNotifier::stateChanged, this,
            [this](const AppState &s) { render(s); });
    render(m_context.state().state(), true);
}

ReportsPlayerTab *ReportsScreen::tab() const {
    return qobject_cast<ReportsPlayerTab *>(m_body.data());
}
QWidget *ReportsScreen::noticeView() const { return qobject_cast<ReportEmptyArt *>(m_body.data()); }

QAbstractButton *ReportsScreen::actionButton(const QString &label) const {
    if (!m_body) return nullptr;
    for (auto *b : m_body->findChildren<ReportActionButton *>())
        if (b->text() == label) return b;
    return nullptr;
}

void ReportsScreen::showBody(QWidget *body) {
    if (m_body) {
        m_body->hide();
        m_body->deleteLater();
    }
    m_body = body;
    m_bodyLayout->addWidget(body);
}

void ReportsScreen::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    render(m_context.state().state());
}

QList<Player> ReportsScreen::teamPlayers(const ServerDataState &data) const {
    QList<Player> out;
    if (!m_teamId) return out;
    for (const Player &p : data.players)
        if (p.teamId == *m_teamId) out.append(p);
    std::stable_sort(out.begin(), out.end(), playerBefore);
    return out;
}

void ReportsScreen::render(const AppState &state, bool force) {
    if (!m_metricsLoaded) {
        m_metricsLoaded = true;
        m_metrics = metricsFromNames(state.enabledReportPlayerMetrics, m_metrics);
    }
    if (reportSyncRunning(state)) {
        BodyKey key;
        key.kind = BodyKind::loading;
        key.syncMessage = state.syncStatus.message.value_or(QString());
        if (!force && key == m_bodyKey) return;
        m_bodyKey = key;
        showBody(new ReportLoadingState(state.syncStatus.message));
        return;
    }
    const ServerDataState &data = m_packer.pack(state);
    if (data.teams.isEmpty()) {
        BodyKey key;
        key.kind = state.syncFailed ? BodyKind::offline : BodyKind::empty;
        if (!force && key == m_bodyKey) return;
        m_bodyKey = key;
        showBody(reportNoTeamNotice(
            this, state.syncFailed, QStringLiteral("Nenhum relatório de atleta disponível ainda"),
            QStringLiteral("Finalize pelo menos um jogo com scout para ver os relatórios de "
                           "atletas aqui."),
            [this] { _refresh(); }));
        return;
    }
    bool knownTeam = false;
    for (const Team &t : data.teams)
        if (m_teamId && t.id == *m_teamId) knownTeam = true;
    if (!knownTeam) m_teamId = data.teams.first().id;
    const QList<Player> players = teamPlayers(data);
    bool knownPlayer = false;
    for (const Player &p : players)
        if (m_playerId && p.id == *m_playerId) knownPlayer = true;
    if (!knownPlayer)
        m_playerId = players.isEmpty() ? std::nullopt : std::optional<qint64>(players.first().id);

    // The model is computed once per set of inputs: the lists by their counters, the
    // coach's choices by value.
    ModelInputs inputs;
    inputs.versions = m_packer.versions();
    inputs.teamId = *m_teamId;
    inputs.playerId = m_playerId;
    inputs.filter = m_filter;
    inputs.metrics = m_metrics;
    inputs.mode = m_mode;
    if (m_playerId && (inputs != m_modelInputs || !m_model)) {
        const QList<Game> games = filterGamesForTeam(data.games, data.teams, m_filter, *m_teamId);
        m_model =
            computePlayerReport(data, *m_playerId, games, m_metrics, m_mode, state.gameStarters,
                                state.substitutions, state.gameQuarterDurations);
        m_modelInputs = inputs;
    }
    const AppWindow *window = AppWindow::of(this);
    const bool canGoBack =
        window && window->pageCount() > 1 && window->topPage() != window->firstPage();
    const QString logo = state.teamLogos.value(*m_teamId);
    BodyKey key;
    key.kind = BodyKind::report;
    key.model = inputs;
    key.showEvolutionChart = m_showEvolutionChart;
    key.showRadarChart = m_showRadarChart;
    key.syncFailed = state.syncFailed;
    key.exporting = m_exporting;
    key.canGoBack = canGoBack;
    key.logo = logo;
    if (!force && key == m_bodyKey) return;
    m_bodyKey = key;

    QPointer<ReportsScreen> self(this);
    QList<QWidget *> actions;
    actions << new ReportActionButton(glyph::filterList, QStringLiteral("Filtros"), [self] {
        if (self)
            fireAndForget(self->_openFilters(), QStringLiteral("Relatório do atleta: filtros"));
    });
    if (m_exporting)
        actions << new ReportActionButton(glyph::pictureAsPdf, QStringLiteral("Gerando o PDF…"),
                                          {});
    else
        actions << new ReportActionButton(glyph::pictureAsPdf, QStringLiteral("PDF"), [self] {
            if (self) fireAndForget(self->_exportPdf(), QStringLiteral("Relatório do atleta: PDF"));
        });
    actions << new ReportActionButton(glyph::compareArrows, QStringLiteral("Comparação"), [self] {
        if (self)
            fireAndForget(self->_openComparisonMode(),
                          QStringLiteral("Relatório do atleta: comparação"));
    });
    actions << new ReportActionButton(glyph::refresh, QStringLiteral("Atualizar"), [self] {
        if (self) self->_refresh();
    });
    if (state.syncFailed) actions << new ReportStaleChip();

    ReportsPlayerTabInputs in;
    in.teamId = *m_teamId;
    in.playerId = m_playerId;
    in.players = players;
    in.filter = m_filter;
    in.metrics = m_metrics;
    in.showEvolutionChart = m_showEvolutionChart;
    in.showRadarChart = m_showRadarChart;
    in.comparisonMode = m_mode;
    if (!logo.isEmpty()) in.teamLogo = logo;
    in.canGoBack = canGoBack;
    in.onPickTeam = [self] {
        if (self)
            fireAndForget(self->pickTeam(), QStringLiteral("Relatório do atleta: trocar time"));
    };
    in.onPickPlayer = [self] {
        if (self)
            fireAndForget(self->pickPlayer(), QStringLiteral("Relatório do atleta: trocar atleta"));
    };
    in.onFilterChanged = [self](const ReportsFilterState &f) {
        if (self) self->setFilter(f);
    };
    in.onOpenFilters = [self] {
        if (self)
            fireAndForget(self->_openFilters(), QStringLiteral("Relatório do atleta: filtros"));
    };
    in.onBack = [self] {
        if (!self) return;
        if (AppWindow *w = AppWindow::of(self)) w->popPage();
    };
    in.actionBar = new ReportActionBar(actions);
    in.exerciseHandle = &m_exerciseHandle;
    in.context = &m_context;
    int scroll = 0;
    if (ReportsPlayerTab *old = tab()) {
        in.sectionStates = old->sectionStates();
        if (old->scrollArea()) scroll = old->scrollArea()->verticalScrollBar()->value();
    }
    auto *content = new ReportsPlayerTab(data, m_playerId && m_model ? &*m_model : nullptr, in);
    showBody(content);
    if (scroll > 0 && content->scrollArea()) {
        QPointer<QScrollArea> area(content->scrollArea());
        QMetaObject::invokeMethod(
            this,
            [area, scroll] {
                if (area) area->verticalScrollBar()->setValue(scroll);
            },
            Qt::QueuedConnection);
    }
}

void ReportsScreen::setTeam(qint64 teamId) {
    m_teamId = teamId;
    m_playerId.reset();
    render(m_context.state().state());
}

void ReportsScreen::setPlayer(qint64 playerId, ComparisonMode mode) {
    m_playerId = playerId;
    m_mode = mode;
    render(m_context.state().state());
}

void ReportsScreen::setFilter(const ReportsFilterState &filter) {
    m_filter = filter;
    render(m_context.state().state());
}

QCoro::Task<> ReportsScreen::pickTeam() {
    QPointer<ReportsScreen> self(this);
    const std::optional<qint64> current = m_teamId;
    auto task = showTeamPickerDialog(this, m_context, current, true);
    const std::optional<qint64> chosen = co_await task;
    if (!self || !chosen || chosen == current) co_return;
    setTeam(*chosen);
}

QCoro::Task<> ReportsScreen::pickPlayer() {
    QPointer<ReportsScreen> self(this);
    const AppState &state = m_context.state().state();
    const QList<Player> players = teamPlayers(m_packer.pack(state));
    QHash<qint64, QString> avatars;
    for (const Player &p : players)
        if (const QString a = state.playerAvatars.value(p.id); !a.isEmpty())
            avatars.insert(p.id, a);
    auto task = showPlayerPicker(this, players, m_playerId, avatars);
    const std::optional<qint64> chosen = co_await task;
    if (!self || !chosen) co_return;
    setPlayer(*chosen, m_mode);
}

QList<StatKey> ReportsScreen::_availableMetrics() {
    if (!m_teamId) return {};
    const ServerDataState &data = m_packer.pack(m_context.state().state());
    const QList<Game> games = filterGamesForTeam(data.games, data.teams, m_filter, *m_teamId);
    QSet<qint64> ids;
    for (const Game &g : games) ids.insert(g.id);
    return detectAvailableMetrics(teamStatsOf(data.players, data.stats, ids, *m_teamId));
}

QString ReportsScreen::_metricsSummary() {
    return metricsSummaryText(_availableMetrics(), m_metrics);
}

void ReportsScreen::_avisaSemAtleta() {
    if (isVisible())
        badToast(this, QStringLiteral("Escolha um time e um atleta primeiro."), AppToastKind::warn);
}

QCoro::Task<> ReportsScreen::_editMetrics(QWidget *context) {
    QPointer<ReportsScreen> self(this);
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
    m_context.state().setReportPlayerMetrics(m_metrics);
    render(m_context.state().state());
}

QCoro::Task<> ReportsScreen::_openFilters() {
    QPointer<ReportsScreen> self(this);
    const ServerDataState data = m_packer.pack(m_context.state().state());
    const ReportsFiltersOptions options = reportFiltersOptions(
        this, data, m_teamId, [this] { return _metricsSummary(); },
        [this](QWidget *ctx) { return _editMetrics(ctx); }, m_exerciseHandle);
    auto task = showReportsFiltersDialog(this, m_filter, options);
    const std::optional<ReportsFilterState> chosen = co_await task;
    if (!self || !chosen) co_return;
    setFilter(*chosen);
}

QCoro::Task<> ReportsScreen::_openComparisonMode() {
    QPointer<ReportsScreen> self(this);
    auto task = showComparisonModeDialog(this, m_mode);
    const std::optional<ComparisonMode> mode = co_await task;
    if (!self || !mode) co_return;
    m_mode = *mode;
    render(m_context.state().state());
}

QCoro::Task<> ReportsScreen::_exportPdf() {
    QPointer<ReportsScreen> self(this);
    if (m_exporting) co_return;
    const ServerDataState data = m_packer.pack(m_context.state().state());
    std::optional<Player> player;
    std::optional<Team> team;
    for (const Player &p : data.players)
        if (m_playerId && p.id == *m_playerId) player = p;
    for (const Team &t : data.teams)
        if (m_teamId && t.id == *m_teamId) team = t;
    if (!player || !team) {
        _avisaSemAtleta();
        co_return;
    }
    PlayerReportPdfInput in;
    in.teamGames = filterGamesForTeam(data.games, data.teams, m_filter, team->id);
    QSet<qint64> teamGameIds, playerGameIds;
    for (const Game &g : in.teamGames) teamGameIds.insert(g.id);
    for (const PlayerGameStats &l : data.stats)
        if (l.playerId == player->id && teamGameIds.contains(l.gameId)) {
            in.playerStats.append(l);
            playerGameIds.insert(l.gameId);
        }
    in.teamStats = teamStatsOf(data.players, data.stats, teamGameIds, team->id);
    for (const Game &g : in.teamGames)
        if (playerGameIds.contains(g.id)) in.playerGames.append(g);
    in.mode =
        m_mode == ComparisonMode::vsSelf ? PdfComparisonMode::vsSelf : PdfComparisonMode::vsTeam;
    in.metrics = m_metrics;
    in.playerName = capitalizeWords(player->nickname);
    in.jersey = player->jerseyNumber;
    in.teamId = team->id;
    in.teamName = team->name.toUpper();
    in.teams = data.teams;
    m_exporting = true;
    if (AppToast *toast = currentAppToast(this)) toast->hideToast();
    render(m_context.state().state());
    auto task = m_exporter(this, in);
    PdfExportResult result = PdfExportResult::failed;
    try {
        result = co_await task;
    } catch (...) {
        result = PdfExportResult::failed;
        if (self)
            badToast(self, QStringLiteral("Não deu para gerar o PDF. Tente de novo em instantes."));
    }
    if (!self) co_return;
    m_exporting = false;
    // Only a document that was really made and handed over earns the success message.
    if (result == PdfExportResult::done)
        showAppToast(this, QStringLiteral("PDF do relatório gerado."));
    render(m_context.state().state());
}

void ReportsScreen::_refresh() { m_context.state().syncInBackground(true); }

} // namespace tessaly
