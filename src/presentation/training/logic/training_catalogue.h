#pragma once

#include "core/training/training_records.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace tessaly {

enum class TrainingUnit { cm, segundos, kg, metros, repeticoes, imc, razao };
enum class TrainingDirection { maiorMelhor, menorMelhor, neutro };
enum class TrainingMeasureMode { unico, acertos };

// Shown after a formatted value, one blank apart; empty for a plain ratio.
QString trainingUnitSuffix(TrainingUnit unit);

struct TrainingExercise {
    QString id;
    QString label;
    QString description;
    QStringList howTo;
    QString kind; // "fisico" or "quadra"
    TrainingUnit unit = TrainingUnit::repeticoes;
    int decimals = 0;
    TrainingDirection direction = TrainingDirection::maiorMelhor;
    TrainingMeasureMode mode = TrainingMeasureMode::unico;
    std::optional<int> seconds;
    QStringList cuts;
    int bestOf = 1;

    bool hasCuts() const { return !cuts.isEmpty(); }
    bool hasComoFazer() const { return !howTo.isEmpty(); }
    bool isHits() const { return mode == TrainingMeasureMode::acertos; }
    // "60 s · melhor de 2"; empty when neither applies.
    QString protocol() const;
};

inline const QString kTrainingKindFisico = QStringLiteral("fisico");
inline const QString kTrainingKindQuadra = QStringLiteral("quadra");

// The twenty tests, physical first, in display order.
const QList<TrainingExercise> &trainingCatalogue();
std::optional<TrainingExercise> trainingExercise(const QString &id);
QList<TrainingExercise> trainingExercisesOf(const QString &kind);
QString trainingExerciseLabel(const QString &id);

bool isTrainingCustomExercise(const QString &id);
std::optional<QString> trainingCustomExerciseId(const QString &name);
QString trainingCustomExerciseLabel(const QString &id);
TrainingExercise trainingCustomExercise(const QString &id);

QString trainingCutLabel(const QString &cut);

QString trainingValueKey(const QString &exerciseId, const QString &cut, qint64 playerId);
QString trainingPlayerTotalKey(const QString &exerciseId, const QString &cut, qint64 playerId);
QString trainingSharedTotalKey(const QString &exerciseId, const QString &cut);

QString formatTrainingNumber(int decimals, double x);
QString formatTrainingValue(const std::optional<TrainingExercise> &exercise, double x);

// A fresh id not in `used` (time in ms × 1000 + random 0..999, bumped past collisions).
qint64 newTrainingId(const QSet<qint64> &used);

// The code point of the kind's symbol in the rounded icon font.
char32_t trainingKindIcon(const QString &kind);

struct TrainingDerivedMetric {
    QString id;
    QString label;
    TrainingUnit unit;
    int decimals;
    TrainingDirection direction;
    QStringList inputs;
    std::function<std::optional<double>(const QHash<QString, double> &)> formula;

    // None unless every input has a value and the formula gives a finite number.
    std::optional<double> compute(const QHash<QString, double> &latest) const;
};
const QList<TrainingDerivedMetric> &trainingDerivedMetrics();

struct EvolutionPoint {
    QDate date;
    double value = 0;
    std::optional<double> total;
    qint64 id = 0;
    std::optional<QString> note;

    // Hits as a percentage of attempts; the plain value otherwise.
    double compared() const;
};

struct TrainingEvolutionSummary {
    EvolutionPoint first;
    EvolutionPoint last;
    std::optional<EvolutionPoint> best;
    double delta = 0;
    std::optional<bool> improved;
    double mean = 0;
    double spread = 0;
    std::optional<EvolutionPoint> worst;
};

std::optional<TrainingEvolutionSummary>
summarizeTrainingEvolution(const QList<EvolutionPoint> &points, TrainingDirection direction);

} // namespace tessaly
