#include "presentation/reports/team_report_screen.h"

#include "core/app_context.h"
#include "core/app_state/app_state_notifier.h"
#include "core/theme/app_icons.h"
#include "core/utils/fire_and_forget.h"
#include "presentation/kit/app_style.h"
#include "presentation/kit/app_text.h"
#include "presentation/kit/app_widgets.h"
#include "presentation/kit/app_window.h"
#include "presentation/kit/team_picker_dialog.h"
#include "presentation/kit/user_feedback.h"
#include "presentation/reports/logic/report_kit_logic.h"
#include "presentation/reports/report_screen_parts.h"
#include "presentation/reports/reports_screen.h"
#include "presentation/reports/widgets/report_stat_detail.h"
#include "presentation/reports/widgets/reports_filters.h"
#include "presentation/reports/widgets/reports_team_tab.h"
#include "presentation/reports/widgets/reports_utils.h"

#include <QScrollBar>
#include <QSet>
#include <QVBoxLayout>

namespace tessaly {

namespace {

const QList<StatKey> &defaultTeamMetrics() {
    static const QList<StatKey> keys{StatKey::pts, StatKey::tsPercent, StatKey::ast, StatKey::oreb,
                                     StatKey::dreb};
    return keys;
}

} // namespace

// ---- ReportLoadingState ----

ReportLoadingState::ReportLoadingState(std::optional<QString> message, QWidget *parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("ReportLoadingState"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(24, 40, 24, 40);
    outer->addStretch(1);
    auto *ring = new AppProgressRing(40);
    outer->addWidget(ring, 0, Qt::AlignHCenter);
    outer->addSpacing(14);
    auto *title = new AppText(QStringLiteral("Montando o relatório…"),
                              currentAppTheme().text(AppTextRole::titleLarge).withSize(21));
    title->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    outer->addWidget(title);
    outer->addSpacing(6);
    m_message = new AppText(
        message.value_or(
            QStringLiteral("Lendo os jogos salvos e as sessões de treino do período.")),
        currentAppTheme().text(AppTextRole::bodyMedium).withSize(13).withLineHeight(1.6),
        AppColor::textMuted);
    m_message->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_message->setMaximumWidth(380);
    outer->addWidget(m_message, 0, Qt::AlignHCenter);
    outer->addStretch(1);
}

QString ReportLoadingState::messageText() const { return m_message->text(); }

// ---- TeamReportScreen ----

TeamReportScreen::TeamReportScreen(AppContext &context, std::optional<qint64> initialTeamId,
                                   std::optional<QString> initialCompetition, QWidget *parent)
    : QWidget(parent), m_context(context), m_initialTeamId(initialTeamId),
      m_initialCompetition(std::move(initialCompetition)), m_teamId(initialTeamId),
      m_metrics(defaultTeamMetrics()) {
    setObjectName(QStringLiteral("TeamReportScreen"));
    if (m_initialCompetition && !m_initialCompetition->trimmed().isEmpty())
        m_filter.competition = m_initialCompetition->trimmed();
    m_exporter = [&context](QWidget *ctx, ServerDataState data, QList<StatKey> metrics,
                            QList<PlayerGameStats> lines, QList<Game> games, Team team) {
        return exportTeamReportPdf(ctx, context.shareOrPrint(), std::move(data), std::move(metrics),
                                   std::move(lines), std::move(games), std::move(team));
    };

    m_bodyLayout = buildReportScreenFrame(this);
    connect(&m_context.state(), &AppStateNotifier::stateChanged, this,
            [this](const AppState &state) { render(state); });
    render(m_context.state().state(), true);
}

ReportsTeamTab *TeamReportScreen::tab() const {
    return qobject_cast<ReportsTeamTab *>(m_body.data());
}
ReportLoadingState *TeamReportScreen::loadingView() const {
    return qobject_cast<ReportLoadingState *>(m_body.data());
}
QWidget *TeamReportScreen::noticeView() const {
    return qobject_cast<ReportEmptyArt *>(m_body.data());
}

QAbstractButton *TeamReportScreen::actionButton(const QString &label) const {
    if (!m_body) return nullptr;
    for (auto *b : m_body->findChildren<ReportActionButton *>())
        if (b->text() == label) return b;
    return nullptr;
}

QWidget *TeamReportScreen::staleChip() const {
    return m_body ? m_body->findChild<ReportStaleChip *>() : nullptr;
}

void TeamReportScreen::showBody(QWidget *body) {
    if (m_body) {
        m_body->hide();
        m_body->deleteLater();
    }
    m_body = body;
    m_bodyLayout->addWidget(body);
}

void TeamReportScreen::render(const AppState &state, bool force) {
    if (!m_metricsLoaded) {
        m_metricsLoaded = true;
        m_metrics = metricsFromNames(state.enabledReportTeamMetrics, m_metrics);
    }
    if (reportSyncRunning(state)) {
        BodyKey key;
        key.kind = BodyKind::loading;
        key.syncMessage = state.syncStatus.message.value_or(QString());
        if (!force && key == m_bodyKey) return;
        m_bodyKey = key;
        ++m_renders;
        showBody(new ReportLoadingState(state.syncStatus.message));
        return;
    }
    const ServerDataState &data = m_packer.pack(state);
    if (data.teams.isEmpty()) {
        BodyKey key;
        key.kind = state.syncFailed ? BodyKind::offline : BodyKind::empty;
        if (!force && key == m_bodyKey) return;
        m_bodyKey = key;
        ++m_renders;
        showBody(reportNoTeamNotice(
            this, state.syncFailed, QStringLiteral("Nenhum relatório de time disponível ainda"),
            QStringLiteral("Finalize pelo menos um jogo com scout para ver os "
                           "relatórios do time aqui."),
            [this] { _refresh(); }));
        return;
    }
    bool known = false;
    if (m_teamId)
        for (const Team &t : data.teams)
            if (t.id == *m_teamId) known = true;
    if (!known) m_teamId = data.teams.first().id;

    const TeamReportModel &model = m_cache.get(data, *m_teamId, m_filter, m_metrics);
    const AppWindow *window = AppWindow::of(this);
    const bool canGoBack =
        window && window->pageCount() > 1 && window->topPage() != window->firstPage();
    const QString logo = state.teamLogos.value(*m_teamId);
    BodyKey key;
    key.kind = BodyKind::report;
    key.computeCount = m_cache.computeCount();
    key.teamId = *m_teamId;
    key.filter = m_filter;
    key.metrics = m_metrics;
    key.showEvolutionChart = m_showEvolutionChart;
    key.syncFailed = state.syncFailed;
    key.exporting = m_exporting;
    key.canGoBack = canGoBack;
    key.logo = logo;
    if (!force && key == m_bodyKey) return;
    m_bodyKey = key;
    ++m_renders;

    QPointer<TeamReportScreen> self(this);
    QList<QWidget *> actions;
    actions << new ReportActionButton(glyph::filterList, QStringLiteral("Filtros"), [self] {
        if (self) fireAndForget(self->_openFilters(), QStringLiteral("Relatório: filtros"));
    });
    if (m_exporting)
        actions << new ReportActionButton(glyph::pictureAsPdf, QStringLiteral("Gerando o PDF…"),
                                          {});
    else
        actions << new ReportActionButton(glyph::pictureAsPdf, QStringLiteral("PDF"), [self] {
            if (self) fireAndForget(self->_exportPdf(), QStringLiteral("Relatório: PDF"));
        });
    actions << new ReportActionButton(glyph::refresh, QStringLiteral("Atualizar"), [self] {
        if (self) self->_refresh();
    });
    if (state.syncFailed) actions << new ReportStaleChip();

    ReportsTeamTabInputs in;
    in.teamId = *m_teamId;
    in.filter = m_filter;
    in.metrics = m_metrics;
    in.showEvolutionChart = m_showEvolutionChart;
    if (!logo.isEmpty()) in.teamLogo = logo;
    in.canGoBack = canGoBack;
    in.onTeamChanged = [self](qint64 id) {
        if (self) self->setTeam(id);
    };
    in.onFilterChanged = [self](const ReportsFilterState &f) {
        if (self) self->setFilter(f);
    };
    in.onOpenFilters = [self] {
        if (self) fireAndForget(self->_openFilters(), QStringLiteral("Relatório: filtros"));
    };
    in.onPickTeam = [self] {
        if (self) fireAndForget(self->pickTeam(), QStringLiteral("Relatório: trocar time"));
    };
    in.onOpenPlayer = [self](qint64 playerId) {
        if (self) self->openPlayer(playerId);
    };
    in.onGoHome = [self] {
        if (!self) return;
        if (AppWindow *w = AppWindow::of(self)) w->popToFirst();
    };
    in.onBack = [self] {
        if (!self) return;
        if (AppWindow *w = AppWindow::of(self)) w->popPage();
    };
    in.actionBar = new ReportActionBar(actions);
    in.exerciseHandle = &m_exerciseHandle;
    in.context = &m_context;
    int scroll = 0;
    if (ReportsTeamTab *old = tab()) {
        in.sectionStates = old->sectionStates();
        if (old->scrollArea()) scroll = old->scrollArea()->verticalScrollBar()->value();
    }
    auto *content = new ReportsTeamTab(data, model, in);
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

// The back button depends on the page having been pushed, which happens after construction.
void TeamReportScreen::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    render(m_context.state().state());
}

void TeamReportScreen::setTeam(qint64 teamId) {
    m_teamId = teamId;
    render(m_context.state().state());
}

void TeamReportScreen::setFilter(const ReportsFilterState &filter) {
    m_filter = filter;
    render(m_context.state().state());
}

void TeamReportScreen::openPlayer(qint64 playerId) {
    if (AppWindow *w = AppWindow::of(this))
        w->pushPage(new ReportsScreen(m_context, m_teamId, playerId, m_filter.competition));
}

QCoro::Task<> TeamReportScreen::pickTeam() {
    QPointer<TeamReportScreen> self(this);
    const std::optional<qint64> current = m_teamId;
    auto task = showTeamPickerDialog(this, m_context, current, true);
    const std::optional<qint64> chosen = co_await task;
    if (!self || !chosen || chosen == current) co_return;
    setTeam(*chosen);
}

QList<StatKey> TeamReportScreen::_availableMetrics() {
    if (!m_teamId) return {};
    const ServerDataState &data = m_packer.pack(m_context.state().state());
    const QList<Game> games = filterGamesForTeam(data.games, data.teams, m_filter, *m_teamId);
    QSet<qint64> ids;
    for (const Game &g : games) ids.insert(g.id);
    return detectAvailableMetrics(teamStatsOf(data.players, data.stats, ids, *m_teamId));
}

QString TeamReportScreen::_metricsSummary() {
    return metricsSummaryText(_availableMetrics(), m_metrics);
}

QCoro::Task<> TeamReportScreen::_editMetrics(QWidget *context) {
    QPointer<TeamReportScreen> self(this);
    if (!m_teamId) co_return;
    auto task = showReportMetricsConfigDialog(context, _availableMetrics(), m_metrics,
                                              m_showEvolutionChart);
    const std::optional<MetricsConfigResult> result = co_await task;
    if (!self || !result) co_return;
    m_metrics = result->metrics;
    m_showEvolutionChart = result->showEvolutionChart;
    m_context.state().setReportTeamMetrics(m_metrics);
    render(m_context.state().state());
}

QCoro::Task<> TeamReportScreen::_openFilters() {
    QPointer<TeamReportScreen> self(this);
    const ServerDataState data = m_packer.pack(m_context.state().state());
    const ReportsFiltersOptions options = reportFiltersOptions(
        this, data, m_teamId, [this] { return _metricsSummary(); },
        [this](QWidget *ctx) { return _editMetrics(ctx); }, m_exerciseHandle);
    auto task = showReportsFiltersDialog(this, m_filter, options);
    const std::optional<ReportsFilterState> chosen = co_await task;
    if (!self || !chosen) co_return;
    setFilter(*chosen);
}

QCoro::Task<> TeamReportScreen::_exportPdf() {
    QPointer<TeamReportScreen> self(this);
    if (m_exporting || !m_teamId) co_return;
    const ServerDataState data = m_packer.pack(m_context.state().state());
    std::optional<Team> team;
    for (const Team &t : data.teams)
        if (t.id == *m_teamId) team = t;
    if (!team) co_return;
    const QList<Game> games = filterGamesForTeam(data.games, data.teams, m_filter, *m_teamId);
    QSet<qint64> ids;
    for (const Game &g : games) ids.insert(g.id);
    const QList<PlayerGameStats> lines = teamStatsOf(data.players, data.stats, ids, *m_teamId);
    m_exporting = true;
    if (AppToast *toast = currentAppToast(this)) toast->hideToast();
    render(m_context.state().state());
    auto task = m_exporter(this, data, m_metrics, lines, games, *team);
    PdfExportResult result = PdfExportResult::failed;
    try {
        result = co_await task;
    } catch (...) {
        result = PdfExportResult::failed;
        if (self) {
            AppToastOptions options;
            options.kind = AppToastKind::bad;
            showAppToast(self,
                         QStringLiteral("Não deu para gerar o PDF. Tente de novo em instantes."),
                         options);
        }
    }
    if (!self) co_return;
    m_exporting = false;
    // Only a document that was really made and handed over earns the success message.
    if (result == PdfExportResult::done)
        showAppToast(this, QStringLiteral("PDF do relatório gerado."));
    render(m_context.state().state());
}

void TeamReportScreen::_refresh() { m_context.state().syncInBackground(true); }

} // namespace tessaly
