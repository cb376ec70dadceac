#pragma once

#include "domain/json.h"

#include <QDate>
#include <QString>

#include <optional>

namespace tessaly {

// One team, one day, one kind of test.
struct TrainingSession {
    static constexpr qsizetype kMaxTitleLength = 500;

    qint64 id = 0;
    qint64 teamId = 0;
    QDate date;
    QString kind;
    std::optional<QString> title;
    std::optional<QString> note;

    QString dateIso() const;
    bool isValid() const;

    // Throws JsonFormatError (or a json type error) on bad input.
    static TrainingSession fromJson(const Json &json);
    // None unless the value is an object that reads and is valid; never throws.
    static std::optional<TrainingSession> tryFromJson(const Json &raw);
    Json toJson() const;

    bool operator==(const TrainingSession &) const = default;
};

// One value of one athlete in one exercise of a session; `value` is the hits of a
// hits-of-attempts measure and `total` its attempts.
struct TrainingMeasure {
    qint64 id = 0;
    qint64 sessionId = 0;
    qint64 playerId = 0;
    QString exerciseId;
    double value = 0;
    std::optional<double> total;
    QString cut;
    std::optional<QString> note;

    bool isValid() const;

    static TrainingMeasure fromJson(const Json &json);
    static std::optional<TrainingMeasure> tryFromJson(const Json &raw);
    Json toJson() const;

    bool operator==(const TrainingMeasure &) const = default;
};

// A JSON number as an integer id, truncated toward zero; throws for anything else.
qint64 trainingIdFromJson(const Json &value);

QString trainingDateToIso(const QDate &date);
std::optional<QDate> tryTrainingDateFromIso(const QString &text);
// "^[a-z0-9_]{1,64}$"
bool matchesTrainingExerciseIdPattern(const QString &id);

} // namespace tessaly
