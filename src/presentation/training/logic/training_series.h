#pragma once

#include "core/training/training_records.h"
#include "domain/models.h"
#include "presentation/training/logic/training_catalogue.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QSet>

#include <memory>
#include <optional>

namespace tessaly {

// One athlete's series of one exercise: points by day, then measure id.
struct TrainingPlayerSeries {
    Player player;
    std::optional<QString> qualificador;
    QList<EvolutionPoint> points;
    TrainingEvolutionSummary summary;

    // One value per axis day: the last mark carried forward; empty when no day has a point.
    QList<std::optional<double>> alignedValues(const QList<QDate> &dates) const;
};

struct TrainingPeriod {
    QDate start;
    QDate end;
    bool contains(const QDate &day) const { return day >= start && day <= end; }
    bool operator==(const TrainingPeriod &) const = default;
};

namespace trainingseries {

// "qdr_passe_peito" reads "Passe peito".
QString humanizarId(const QString &id);

// Exercises with a measure in the team's sessions: catalogue order, then coach-defined shots
// in first-seen order, then other ids in text order.
QList<TrainingExercise> availableExercises(qint64 teamId, const QList<TrainingSession> &sessions,
                                           const QList<TrainingMeasure> &measures);

QHash<qint64, QDate> sessionDates(qint64 teamId, const QList<TrainingSession> &sessions,
                                  const std::optional<TrainingPeriod> &period);
QHash<qint64, QString> sessionNotes(const QList<TrainingSession> &sessions);

// The exercise counted most; the earlier one on a tie, the first when none is counted.
TrainingExercise mostCounted(const QList<TrainingExercise> &list,
                             const QHash<QString, int> &counts);
// The exercise with most measures in the period; the earlier one on a tie, the first when none.
TrainingExercise mostMeasured(const QList<TrainingExercise> &list, qint64 teamId,
                              const QList<TrainingSession> &sessions,
                              const QList<TrainingMeasure> &measures,
                              const std::optional<TrainingPeriod> &period);

// Players of the team: jersey numbers first, ascending; then by capitalised nickname.
QList<Player> reportRoster(const QList<Player> &players, qint64 teamId);

QList<TrainingPlayerSeries>
buildSeries(const QList<Player> &roster, std::optional<qint64> athleteId,
            const QHash<qint64, QDate> &days, const QHash<qint64, QString> &notes,
            const QList<TrainingMeasure> &measures, const TrainingExercise &exercise,
            const QString &cut, const std::optional<QString> &qualificador = std::nullopt);

QList<TrainingExercise> candidatosComparacao(const QList<TrainingExercise> &list,
                                             const TrainingExercise &focus);

// Whether a list of series is of hits out of attempts (its first point has a total).
bool isPercentList(const QList<TrainingPlayerSeries> &series);

} // namespace trainingseries

// Loads answer out of order; only the newest one asked for the current team is applied.
class TrainingLoadGate {
public:
    // A ticket for a new load of this team.
    quint64 begin(qint64 teamId) {
        m_teamId = teamId;
        return ++m_generation;
    }
    bool isCurrent(quint64 ticket, qint64 teamId) const {
        return ticket == m_generation && teamId == m_teamId;
    }

private:
    quint64 m_generation = 0;
    qint64 m_teamId = 0;
};

} // namespace tessaly
