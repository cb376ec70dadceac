#pragma once

#include "domain/date_time.h"

#include <QString>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace tessaly {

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

// The training evolution of a team (or of one athlete) inside a report. Until the training
// area shows its evolution here, the section tells the coach there is nothing to show yet.
class TrainingReportSection final : public QWidget {
    Q_OBJECT
public:
    TrainingReportSection(qint64 teamId, std::optional<qint64> playerId,
                          std::optional<std::pair<DateTime, DateTime>> period,
                          TrainingExerciseHandle *exerciseHandle, QWidget *parent = nullptr);

    qint64 teamId() const { return m_teamId; }
    std::optional<qint64> playerId() const { return m_playerId; }
    const std::optional<std::pair<DateTime, DateTime>> &period() const { return m_period; }

private:
    qint64 m_teamId;
    std::optional<qint64> m_playerId;
    std::optional<std::pair<DateTime, DateTime>> m_period;
};

} // namespace tessaly
