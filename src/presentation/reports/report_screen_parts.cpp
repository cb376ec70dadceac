/*
 * Free helpers that report screens share: the sync-running test, the frame with its body layout,
 * the notice shown while there is no team, and the filter dialog's options. reportFiltersOptions
 * builds the same options as ReportScreenBase::_openFilters. It takes the statistics callbacks as
 * arguments and reaches the exercise row through a TrainingExerciseHandle instead of a
 * ReportTraining. Its callbacks check the screen through a QPointer, so they return empty results
 * or do nothing once the screen is destroyed.
 */
#include "presentation/reports/report_screen_parts.h"

#include "core/theme/app_icons.h"
#include "presentation/kit/app_buttons.h"
#include "presentation/kit/app_fade_up.h"
#include "presentation/kit/app_nav.h"
#include "presentation/kit/app_shell_bar.h"
#include "presentation/kit/app_window.h"
#include "presentation/kit/screen_background.h"
#include "presentation/reports/logic/report_stats.h"
#include "presentation/reports/widgets/reports_utils.h"
#include "presentation/training/training_report_section.h"

#include <QPointer>
#include <QStringList>
#include <QVBoxLayout>

namespace tessaly {

// Idle, done and error mean no sync; every other phase counts as running.
bool reportSyncRunning(const AppState &state) {
    const SyncPhase p = state.syncStatus.phase;
    return p != SyncPhase::idle && p != SyncPhase::done && p != SyncPhase::error;
}

// Installs the screen's only top-level layout, so this is called once per screen; the returned
// layout receives the bodies.
QVBoxLayout *buildReportScreenFrame(QWidget *screen) {
    auto *page = new QWidget();
    auto *pageLayout = new QVBoxLayout(page);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    pageLayout->setSpacing(0);
    QPointer<QWidget> self(screen);
    pageLayout->addWidget(
        new AppShellBar(QStringLiteral("Relatórios"), AppNavDest::reports, [self](AppNavDest dest) {
            if (self) requestAppNav(self, dest);
        }));
    auto *bodyHost = new QWidget();
    auto *bodyLayout = new QVBoxLayout(bodyHost);
    bodyLayout->setContentsMargins(0, 0, 0, 0);
    pageLayout->addWidget(new AppFadeUp(bodyHost), 1);
    auto *l = new QVBoxLayout(screen);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(new ScreenBackground(AppScreenBg::reports, page));
    return bodyLayout;
}

// The notice's buttons are connected with the screen as context, so they stop working along with
// the screen.
QWidget *reportNoTeamNotice(QWidget *screen, bool offline, const QString &emptyTitle,
                            const QString &emptyText, std::function<void()> onRetry) {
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
    QObject::connect(home, &QAbstractButton::clicked, screen, [self] {
        if (!self) return;
        if (AppWindow *w = AppWindow::of(self)) w->popToFirst();
    });
    return new ReportEmptyArt(QStringLiteral("assets/img/art-empty-games.png"), std::nullopt,
                              emptyTitle, emptyText, home);
}

// Opponent and competition lists are filled only when a team is given; without one the dialog
// keeps the options' defaults.
ReportsFiltersOptions reportFiltersOptions(QWidget *screen, const ServerDataState &data,
                                           std::optional<qint64> teamId,
                                           std::function<QString()> metricsSummary,
                                           std::function<QCoro::Task<>(QWidget *)> editMetrics,
                                           TrainingExerciseHandle &exerciseHandle) {
    QPointer<QWidget> self(screen);
    ReportsFiltersOptions options;
    if (teamId) {
        options.opponentOptions = opponentOptionsForTeam(data.games, data.teams, *teamId);
        options.competitionOptions = competitionOptionsForTeam(data.games, data.teams, *teamId);
    }
    // metricsSummary is copied into the lambda; the summary reads empty once the screen is gone.
    options.metricsSummary = [self, metricsSummary] { return self ? metricsSummary() : QString(); };
    options.onEditMetrics = [self, editMetrics](QWidget *ctx) -> QCoro::Task<> {
        if (!self) co_return;
        auto task = editMetrics(ctx);
        co_await task;
    };
    // The exercise row is added only when the handle is bound. The lambdas keep a pointer to the
    // handle, so it must outlive every use of these options; only the screen's survival is
    // checked.
    if (exerciseHandle.isBound()) {
        TrainingExerciseHandle *handle = &exerciseHandle;
        options.exerciseSummary = [self, handle] { return self ? handle->summary() : QString(); };
        options.onEditExercise = [self, handle](QWidget *ctx) -> QCoro::Task<> {
            if (!self) co_return;
            auto task = handle->edit(ctx);
            co_await task;
        };
    }
    return options;
}

} // namespace tessaly
