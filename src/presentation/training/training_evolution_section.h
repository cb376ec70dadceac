#pragma once

#include "core/training/training_store.h"
#include "presentation/training/logic/training_series.h"

#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class QComboBox;
class QVBoxLayout;

namespace tessaly {

class AppContext;

// Loads one team's training sessions and shows how each athlete's marks evolve in one
// exercise: a spinner on the first load, an empty card, a failure card, or the report with a
// warning when only this machine's data could be shown.
class TrainingEvolutionSection final : public QWidget {
    Q_OBJECT
public:
    TrainingEvolutionSection(AppContext &context, qint64 teamId, std::optional<qint64> playerId,
                             std::optional<TrainingPeriod> period, std::function<void()> onLaunch,
                             QWidget *parent = nullptr);

    bool isLoading() const { return m_loading; }
    std::optional<TrainingLoadFailure> failure() const { return m_failure; }
    const QList<TrainingMeasure> &measures() const { return m_measures; }
    std::optional<QString> exerciseId() const { return m_exerciseId; }
    const QList<TrainingPlayerSeries> &series() const { return m_series; }
    void setTeam(qint64 teamId);
    void selectExercise(const QString &id);
    void setFocusPlayer(std::optional<qint64> playerId);
    QCoro::Task<void> carregar();
    QCoro::Task<void> deleteMeasure(qint64 id);

signals:
    void loaded();

private:
    void rebuild();
    void ensureSelection();
    QWidget *buildNotice(char32_t icon, const QString &title, const QString &message,
                         QWidget *action);
    QWidget *buildReport();

    AppContext &m_context;
    qint64 m_teamId;
    std::optional<qint64> m_fixedPlayer;
    std::optional<qint64> m_focusPlayer;
    std::optional<TrainingPeriod> m_period;
    std::function<void()> m_onLaunch;
    std::optional<QList<TrainingSession>> m_sessions;
    QList<TrainingMeasure> m_measures;
    bool m_loading = true;
    std::optional<TrainingLoadFailure> m_failure;
    bool m_truncated = false;
    std::optional<QString> m_exerciseId;
    QString m_cut;
    QList<TrainingPlayerSeries> m_series;
    TrainingLoadGate m_gate;
    QVBoxLayout *m_root;
    QWidget *m_body = nullptr;
};

} // namespace tessaly
