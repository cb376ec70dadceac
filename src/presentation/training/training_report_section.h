#pragma once

#include "core/training/training_store.h"
#include "domain/date_time.h"
#include "presentation/training/logic/training_series.h"

#include <QString>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class QVBoxLayout;

namespace tessaly {

class AppContext;
class TrainingReport;
struct AppState;
struct TrainingReportInputs;

// The bridge through which a report screen's filter dialog reaches the training section
// shown inside the report: empty until a section binds it.
struct TrainingExerciseHandle {
    std::function<std::optional<QString>()> summaryCallback;
    std::function<QCoro::Task<>(QWidget *)> editCallback;

    bool isBound() const { return static_cast<bool>(summaryCallback); }
    // The bound section's current exercise, or "Seção ainda carregando".
    QString summary() const;
    // Opens the bound section's exercise chooser; nothing while unbound.
    QCoro::Task<> edit(QWidget *context) const;
};

// A report filter's period as whole days of the training report.
std::optional<TrainingPeriod>
trainingPeriodOf(const std::optional<std::pair<DateTime, DateTime>> &period);

// Loads one team's training sessions and shows their evolution report: a spinner on the
// first load, an empty card, a failure card, or the report with a warning when only this
// machine's data (or a cut history) could be shown.
class TrainingReportSection final : public QWidget {
    Q_OBJECT
public:
    TrainingReportSection(AppContext &context, qint64 teamId, std::optional<qint64> playerId,
                          std::optional<TrainingPeriod> period, std::function<void()> onLaunch,
                          TrainingExerciseHandle *exerciseHandle = nullptr,
                          QWidget *parent = nullptr);

    qint64 teamId() const { return m_teamId; }
    std::optional<qint64> playerId() const { return m_playerId; }
    const std::optional<TrainingPeriod> &period() const { return m_period; }
    bool isLoading() const { return m_loading; }
    std::optional<TrainingLoadFailure> failure() const { return m_failure; }
    bool isTruncated() const { return m_truncated; }
    const QList<TrainingMeasure> &measures() const { return m_measures; }
    TrainingReport *report() const { return m_report; }

    // A new team clears what was shown and loads again.
    void setTeam(qint64 teamId);
    QCoro::Task<void> carregar();

signals:
    // A load's answer was applied (an overtaken one is not).
    void loaded();
    // A load ended, whether its answer was applied or overtaken by a newer load.
    void loadEnded();

private:
    void render();
    std::function<void()> retryAction();
    // What stands in place of the report: a spinner, nothing, or a notice.
    QWidget *placeholderBody(bool hasTeam);
    // The strip over an older report: a failed reload, or a history cut short by the server.
    QWidget *staleWarning();
    TrainingReportInputs reportInputs(const AppState &state, const Team &team);
    QWidget *buildNotice(std::optional<char32_t> icon, const QString &title, const QString &message,
                         QWidget *action);

    AppContext &m_context;
    qint64 m_teamId;
    std::optional<qint64> m_playerId;
    std::optional<TrainingPeriod> m_period;
    std::function<void()> m_onLaunch;
    TrainingExerciseHandle *m_handle;
    std::optional<QList<TrainingSession>> m_sessions;
    QList<TrainingMeasure> m_measures;
    bool m_loading = true;
    std::optional<TrainingLoadFailure> m_failure;
    bool m_truncated = false;
    TrainingLoadGate m_gate;
    QVBoxLayout *m_root;
    QWidget *m_body = nullptr;
    QWidget *m_warning = nullptr;
    TrainingReport *m_report = nullptr;
    QList<Team> m_teamsSeen;
    QList<Player> m_playersSeen;
};

} // namespace tessaly
