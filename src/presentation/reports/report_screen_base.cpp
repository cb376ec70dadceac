/*
 * ReportScreenBase builds its frame once in the constructor and then swaps bodies inside it
 * through showBody, which hides the previous body, defers its deletion, records the new body's
 * kind and counts renders. Every state change and every show event calls the subclass's render.
 * That render is expected to try renderLoading, then renderNoTeam, then settleTeam and frameKey,
 * and to build a new report only when reportIsCurrent and its own key say the shown one is stale.
 * Button actions and dialogs run as coroutines that hold a QPointer, so a screen destroyed during
 * an await returns without touching its members. Exports pass through runExport. Its m_exporting
 * flag is part of the frame key, so setting or clearing it rebuilds the action bar with the PDF
 * button disabled or restored.
 */
#include "presentation/reports/report_screen_base.h"

#include "core/app_context.h"
#include "core/app_state/app_state_notifier.h"
#include "core/theme/app_icons.h"
#include "core/utils/fire_and_forget.h"
#include "presentation/kit/app_buttons.h"
#include "presentation/kit/app_fade_up.h"
#include "presentation/kit/app_nav.h"
#include "presentation/kit/app_shell_bar.h"
#include "presentation/kit/app_style.h"
#include "presentation/kit/app_text.h"
#include "presentation/kit/app_widgets.h"
#include "presentation/kit/app_window.h"
#include "presentation/kit/screen_background.h"
#include "presentation/kit/team_picker_dialog.h"
#include "presentation/kit/user_feedback.h"
#include "presentation/reports/logic/report_kit_logic.h"
#include "presentation/reports/logic/report_stats.h"
#include "presentation/reports/widgets/report_stat_detail.h"
#include "presentation/reports/widgets/reports_filters.h"
#include "presentation/reports/widgets/reports_team_tab.h"
#include "presentation/reports/widgets/reports_utils.h"

#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QVBoxLayout>

namespace tessaly {

namespace {

// Every phase other than idle, done and error counts as a sync in progress, so any other SyncPhase
// value shows the loading view.
bool reportSyncRunning(const AppState &state) {
    const SyncPhase p = state.syncStatus.phase;
    return p != SyncPhase::idle && p != SyncPhase::done && p != SyncPhase::error;
}

// The shell bar over a fading host on the reports backdrop; the bodies go into the
// returned layout.
QVBoxLayout *buildReportScreenFrame(QWidget *screen) {
    // The page holding the shell bar and the body host is built without a parent and is handed to
    // the backdrop at the end.
    auto *page = new QWidget();
    auto *pageLayout = new QVBoxLayout(page);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    pageLayout->setSpacing(0);
    // The shell bar keeps this callback, so the QPointer makes navigation a no-op once the screen
    // has been destroyed.
    QPointer<QWidget> self(screen);
    pageLayout->addWidget(
        new AppShellBar(QStringLiteral("Relatórios"), AppNavDest::reports, [self](AppNavDest dest) {
            if (self) requestAppNav(self, dest);
        }));
    auto *bodyHost = new QWidget();
    auto *bodyLayout = new QVBoxLayout(bodyHost);
    bodyLayout->setContentsMargins(0, 0, 0, 0);
    // Stretch factor 1 gives the fading body host all the height left under the shell bar.
    pageLayout->addWidget(new AppFadeUp(bodyHost), 1);
    // Passing the screen installs this as its top-level layout, and a widget keeps only one, so
    // the frame is built once per screen, from the constructor.
    auto *l = new QVBoxLayout(screen);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(new ScreenBackground(AppScreenBg::reports, page));
    // showBody adds each body to this layout, replacing the one shown before.
    return bodyLayout;
}

// With no team to report on: the server out of reach (a retry), or nothing finished yet
// (the way back home) with the screen's own words.
QWidget *reportNoTeamNotice(QWidget *screen, bool offline, const QString &emptyTitle,
                            const QString &emptyText, std::function<void()> onRetry) {
    // With the screen as connection context, the retry connection ends with the screen, and
    // onRetry runs only while the screen lives.
    if (offline) {
        auto *retry = new AppButton(QStringLiteral("Tentar de novo"), AppButtonVariant::filled);
        retry->setLeadingGlyph(glyph::refresh);
        QObject::connect(retry, &QAbstractButton::clicked, screen, std::move(onRetry));
        return new ReportEmptyArt(
            std::nullopt, glyph::cloudOff, QStringLiteral("Não deu para falar com o servidor"),
            QStringLiteral("Os relatórios que já estiverem salvos neste aparelho aparecem "
                           "assim que a conexão voltar."),
            retry);
    }
    auto *home = new AppButton(QStringLiteral("Voltar ao início"), AppButtonVariant::filled);
    QPointer<QWidget> self(screen);
    // The home button pops the window's stack back to its first page; it does nothing if the
    // screen or its window is gone.
    QObject::connect(home, &QAbstractButton::clicked, screen, [self] {
        if (!self) return;
        if (AppWindow *w = AppWindow::of(self)) w->popToFirst();
    });
    return new ReportEmptyArt(QStringLiteral("assets/img/art-empty-games.png"), std::nullopt,
                              emptyTitle, emptyText, home);
}

} // namespace

// The ring, the title and the message sit between two equal stretches, so the block stays
// vertically centred at any height.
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
    // A sync status without a message falls back to the default text; the 380-pixel cap makes long
    // messages wrap rather than widen the view.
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

// Gives callers the text actually shown, default or sync message.
QString ReportLoadingState::messageText() const { return m_message->text(); }

// A null area yields 0, which showReport treats as nothing to restore.
int scrollValueOf(const QScrollArea *area) { return area ? area->verticalScrollBar()->value() : 0; }

// Members initialise in declaration order, and m_training comes before m_trainingFactory, so
// `training` is invoked before it is moved. An empty factory leaves m_training null, and the
// training section is then left out. The constructor does not render, because the pure virtual
// render cannot be dispatched from here; subclasses render at the end of their own constructors.
ReportScreenBase::ReportScreenBase(AppContext &context, ReportTrainingFactory training,
                                   std::optional<qint64> initialTeamId,
                                   std::optional<QString> initialCompetition,
                                   QList<StatKey> metrics, QString labelPrefix, QWidget *parent)
    : QWidget(parent), m_context(context), m_teamId(initialTeamId), m_metrics(std::move(metrics)),
      m_training(training ? training(context) : nullptr), m_trainingFactory(std::move(training)),
      m_initialTeamId(initialTeamId), m_initialCompetition(std::move(initialCompetition)),
      m_labelPrefix(std::move(labelPrefix)) {
    // A competition that is blank after trimming, such as "  ", leaves the filter's competition at
    // its default; otherwise the trimmed name is used.
    if (m_initialCompetition && !m_initialCompetition->trimmed().isEmpty())
        m_filter.competition = m_initialCompetition->trimmed();
    m_bodyLayout = buildReportScreenFrame(this);
    // Each state change renders unforced, so a body whose key is unchanged stays in place. The
    // `this` context ends the connection when the screen is destroyed.
    connect(&m_context.state(), &AppStateNotifier::stateChanged, this,
            [this](const AppState &state) { render(state); });
}

const AppState &ReportScreenBase::currentState() const { return m_context.state().state(); }

// Non-null only while the body is a ReportEmptyArt, that is, the offline or empty notice.
QWidget *ReportScreenBase::noticeView() const {
    return qobject_cast<ReportEmptyArt *>(m_body.data());
}

// Finds the first action button in the current body whose text equals `label` exactly. During an
// export, "PDF" finds nothing, because that button then carries the in-progress label.
QAbstractButton *ReportScreenBase::actionButton(const QString &label) const {
    if (!m_body) return nullptr;
    for (auto *b : m_body->findChildren<ReportActionButton *>())
        if (b->text() == label) return b;
    return nullptr;
}

ReportLoadingState *ReportScreenBase::loadingView() const {
    return qobject_cast<ReportLoadingState *>(m_body.data());
}

// The stale chip exists only in bodies built while the last sync had failed.
QWidget *ReportScreenBase::staleChip() const {
    return m_body ? m_body->findChild<ReportStaleChip *>() : nullptr;
}

// For example, prefix "Relatório do atleta" and what "PDF" give "Relatório do atleta: PDF".
QString ReportScreenBase::taskLabel(const QString &what) const {
    return m_labelPrefix + QStringLiteral(": ") + what;
}

void ReportScreenBase::warn(const QString &text) {
    AppToastOptions options;
    options.kind = AppToastKind::bad;
    showAppToast(this, text, options);
}

// The old body is hidden at once, so it disappears immediately. Its deletion is deferred because
// this often runs from a callback of one of its own children, such as a filter or refresh button.
// m_body is a QPointer, so it nulls itself when a body is deleted. m_renders counts every body
// shown, loading views and notices included.
void ReportScreenBase::showBody(QWidget *body, BodyKind kind) {
    if (m_body) {
        m_body->hide();
        m_body->deleteLater();
    }
    m_kind = kind;
    ++m_renders;
    m_body = body;
    m_bodyLayout->addWidget(body);
}

// The back button depends on the page having been pushed, which happens after construction.
void ReportScreenBase::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    // canGoBack in the frame key depends on the window's page stack, which is only settled once
    // the screen is shown. This unforced render therefore rebuilds the body only if that or
    // another key part changed.
    renderNow();
}

void ReportScreenBase::loadMetricsOnce(const QStringList &storedNames) {
    // Only the first call reads the stored names. Later changes to them never reach m_metrics, so
    // edits made in this session are kept.
    if (m_metricsLoaded) return;
    m_metricsLoaded = true;
    m_metrics = metricsFromNames(storedNames, m_metrics);
}

bool ReportScreenBase::renderLoading(const AppState &state, bool force) {
    // Returns false when no sync runs and leaves the rest of render to the caller. While a sync
    // runs, a new loading view is built only when forced, when another body is shown, or when the
    // message text changed.
    if (!reportSyncRunning(state)) return false;
    // An absent message and an empty one compare equal here. For example, two state changes
    // carrying the same message keep the same loading view and leave the render count unchanged.
    const QString message = state.syncStatus.message.value_or(QString());
    if (!force && m_kind == BodyKind::loading && m_syncMessage == message) return true;
    m_syncMessage = message;
    // The original optional is passed, so a missing message shows the loading view's default text.
    showBody(new ReportLoadingState(state.syncStatus.message), BodyKind::loading);
    return true;
}

bool ReportScreenBase::renderNoTeam(const AppState &state, const ServerDataState &data, bool force,
                                    const QString &emptyTitle, const QString &emptyText) {
    // As long as any team exists this returns false. Otherwise syncFailed chooses the offline
    // notice with a retry or the empty notice with the way home, rebuilt only when forced or when
    // the kind changes.
    if (!data.teams.isEmpty()) return false;
    const BodyKind kind = state.syncFailed ? BodyKind::offline : BodyKind::empty;
    if (!force && m_kind == kind) return true;
    showBody(
        reportNoTeamNotice(this, state.syncFailed, emptyTitle, emptyText, [this] { _refresh(); }),
        kind);
    return true;
}

void ReportScreenBase::settleTeam(const ServerDataState &data) {
    // Precondition: data.teams is not empty, since first() is taken; renderNoTeam returning false
    // guarantees this. For example, a chosen team 7 against teams [3, 5] becomes 3, and an unset
    // team also becomes 3.
    bool known = false;
    if (m_teamId)
        for (const Team &t : data.teams)
            if (t.id == *m_teamId) known = true;
    if (!known) m_teamId = data.teams.first().id;
}

ReportScreenBase::FrameKey ReportScreenBase::frameKey(const AppState &state) const {
    const AppWindow *window = AppWindow::of(this);
    FrameKey key;
    // Dereferences m_teamId, so this must run after settleTeam has set it.
    key.teamId = *m_teamId;
    key.filter = m_filter;
    key.metrics = m_metrics;
    key.showEvolutionChart = m_showEvolutionChart;
    key.syncFailed = state.syncFailed;
    key.exporting = m_exporting;
    // True only when the stack holds more than one page and the top page is not the first one.
    key.canGoBack = window && window->pageCount() > 1 && window->topPage() != window->firstPage();
    // An empty string when the team has no logo stored.
    key.logo = state.teamLogos.value(*m_teamId);
    return key;
}

void ReportScreenBase::fillTabInputs(ReportTabInputs &in, const FrameKey &key,
                                     QList<QWidget *> extra) {
    // The action bar is built fresh on each call in this order: Filtros, PDF, the screen's `extra`
    // widgets, Atualizar, then the stale chip when the last sync failed. Every callback holds a
    // QPointer, so it does nothing once the screen is gone.
    QPointer<ReportScreenBase> self(this);
    const QString filtersLabel = taskLabel(QStringLiteral("filtros"));
    const QString pdfLabel = taskLabel(QStringLiteral("PDF"));
    QList<QWidget *> actions;
    actions << new ReportActionButton(glyph::filterList, QStringLiteral("Filtros"),
                                      [self, filtersLabel] {
                                          if (self)
                                              fireAndForget(self->_openFilters(), filtersLabel);
                                      });
    // While exporting, the PDF slot shows the in-progress label with an empty action, so a second
    // export cannot start from the bar.
    if (m_exporting)
        actions << new ReportActionButton(glyph::pictureAsPdf, QStringLiteral("Gerando o PDF…"),
                                          {});
    else
        actions << new ReportActionButton(glyph::pictureAsPdf, QStringLiteral("PDF"),
                                          [self, pdfLabel] {
                                              if (self) fireAndForget(self->_exportPdf(), pdfLabel);
                                          });
    actions << extra;
    actions << new ReportActionButton(glyph::refresh, QStringLiteral("Atualizar"), [self] {
        if (self) self->_refresh();
    });
    if (key.syncFailed) actions << new ReportStaleChip();

    in.teamId = key.teamId;
    in.filter = key.filter;
    in.metrics = key.metrics;
    in.showEvolutionChart = key.showEvolutionChart;
    // The tab's logo is set only for a non-empty path; otherwise the tab keeps its own default.
    if (!key.logo.isEmpty()) in.teamLogo = key.logo;
    in.canGoBack = key.canGoBack;
    in.onFilterChanged = [self](const ReportsFilterState &f) {
        if (self) self->setFilter(f);
    };
    in.onOpenFilters = [self, filtersLabel] {
        if (self) fireAndForget(self->_openFilters(), filtersLabel);
    };
    const QString pickLabel = taskLabel(QStringLiteral("trocar time"));
    in.onPickTeam = [self, pickLabel] {
        if (self) fireAndForget(self->pickTeam(), pickLabel);
    };
    in.onBack = [self] {
        if (!self) return;
        if (AppWindow *w = AppWindow::of(self)) w->popPage();
    };
    in.actionBar = new ReportActionBar(actions);
    // A raw pointer to the screen-owned training part; it is null when no factory was given.
    in.training = m_training.get();
}

void ReportScreenBase::showReport(QWidget *content, QScrollArea *scrollArea, int scrollToKeep) {
    showBody(content, BodyKind::report);
    // The scroll position is restored on a queued call, after the new tab has been laid out. A
    // scroll bar clamps setValue to its current range, so setting it now against an unlaid-out tab
    // would be cut short. A value of 0 or a null area restores nothing.
    if (scrollToKeep > 0 && scrollArea) {
        QPointer<QScrollArea> area(scrollArea);
        QMetaObject::invokeMethod(
            this,
            [area, scrollToKeep] {
                if (area) area->verticalScrollBar()->setValue(scrollToKeep);
            },
            Qt::QueuedConnection);
    }
}

void ReportScreenBase::setFilter(const ReportsFilterState &filter) {
    // The new filter changes the frame key, so renderNow builds a new report body.
    m_filter = filter;
    renderNow();
}

// Only starts a background sync; the state changes it emits then drive the loading view and the
// re-render.
void ReportScreenBase::_refresh() { m_context.state().syncInBackground(true); }

QCoro::Task<> ReportScreenBase::pickTeam() {
    QPointer<ReportScreenBase> self(this);
    // The team is read before the await, so a cancelled picker (nullopt), the same team or a
    // destroyed screen each leave everything untouched; any other choice goes to the subclass's
    // setTeam.
    const std::optional<qint64> current = m_teamId;
    auto task = showTeamPickerDialog(this, m_context, current, true);
    const std::optional<qint64> chosen = co_await task;
    if (!self || !chosen || chosen == current) co_return;
    setTeam(*chosen);
}

QList<StatKey> ReportScreenBase::_availableMetrics() {
    // Returns an empty list without a team. Otherwise it keeps the team's games that pass the
    // current filter, collects their ids, and detects which statistics the team's lines in those
    // games actually carry.
    if (!m_teamId) return {};
    const ServerDataState &data = m_packer.pack(currentState());
    const QList<Game> games = filterGamesForTeam(data.games, data.teams, m_filter, *m_teamId);
    QSet<qint64> ids;
    for (const Game &g : games) ids.insert(g.id);
    return detectAvailableMetrics(teamStatsOf(data.players, data.stats, ids, *m_teamId));
}

QString ReportScreenBase::_metricsSummary() {
    return metricsSummaryText(_availableMetrics(), m_metrics);
}

QCoro::Task<> ReportScreenBase::_openFilters() {
    QPointer<ReportScreenBase> self(this);
    // The team's opponents and competitions are offered only when a team is set.
    const ServerDataState data = m_packer.pack(currentState());
    ReportsFiltersOptions options;
    if (m_teamId) {
        options.opponentOptions = opponentOptionsForTeam(data.games, data.teams, *m_teamId);
        options.competitionOptions = competitionOptionsForTeam(data.games, data.teams, *m_teamId);
    }
    // The rows do nothing once the screen is gone.
    options.metricsSummary = [self] { return self ? self->_metricsSummary() : QString(); };
    options.onEditMetrics = [self](QWidget *ctx) -> QCoro::Task<> {
        if (!self) co_return;
        auto task = self->_editMetrics(ctx);
        co_await task;
    };
    // The exercise row appears only when a training part exists and reports an exercise choice.
    // The training pointer stays valid as long as the screen, which the QPointer checks.
    if (m_training && m_training->hasExerciseChoice()) {
        ReportTraining *training = m_training.get();
        options.exerciseSummary = [self, training] {
            return self ? training->exerciseSummary() : QString();
        };
        options.onEditExercise = [self, training](QWidget *ctx) -> QCoro::Task<> {
            if (!self) co_return;
            auto task = training->editExercise(ctx);
            co_await task;
        };
    }
    auto task = showReportsFiltersDialog(this, m_filter, options);
    // nullopt means the dialog was dismissed, so the filter is kept.
    const std::optional<ReportsFilterState> chosen = co_await task;
    if (!self || !chosen) co_return;
    setFilter(*chosen);
}

QCoro::Task<> ReportScreenBase::runExport(std::function<QCoro::Task<PdfExportResult>()> start) {
    QPointer<ReportScreenBase> self(this);
    // The flag is set and the screen rendered before the export starts, so the action bar shows
    // the in-progress PDF button while it runs.
    m_exporting = true;
    if (AppToast *toast = currentAppToast(this)) toast->hideToast();
    renderNow();
    auto task = start();
    // Starts as failed, so only an awaited `done` counts as success.
    PdfExportResult result = PdfExportResult::failed;
    try {
        result = co_await task;
    } catch (...) {
        result = PdfExportResult::failed;
        if (self) warn(QStringLiteral("Não deu para gerar o PDF. Tente de novo em instantes."));
    }
    // Past the await the screen may be destroyed, so no member is touched without it. The final
    // renderNow restores the normal PDF button.
    if (!self) co_return;
    m_exporting = false;
    // Only a document that was really made and handed over earns the success message.
    if (result == PdfExportResult::done)
        showAppToast(this, QStringLiteral("PDF do relatório gerado."));
    renderNow();
}

} // namespace tessaly
