#pragma once

#include "core/app_state/ordered_map.h"
#include "core/training/training_records.h"
#include "domain/json.h"
#include "domain/models.h"
#include "presentation/training/logic/training_catalogue.h"

#include <QDate>
#include <QList>
#include <QSet>
#include <QString>

#include <optional>
#include <variant>

namespace tessaly {

struct TrainingDrainResult;

// The entry form's choices and typed texts. Values and totals are kept as typed, never as
// numbers, so a half-typed "1," survives a restart as it was.
struct TrainingFormState {
    std::optional<qint64> teamId;
    QString kind = QStringLiteral("quadra");
    QDate date = QDate::currentDate();
    std::optional<QString> exerciseId;
    QString cut;
    OrderedMap<QString, QString> values;
    OrderedMap<QString, QString> totals;
    OrderedSet<QString> customExercises;
    QString note;

    bool operator==(const TrainingFormState &) const = default;
};

enum class TrainingToastKind { good, bad, warn };

struct TrainingMessage {
    QString text;
    TrainingToastKind kind = TrainingToastKind::good;
};

namespace trainingform {

// Longest text a value or total field takes; longer input is cut before it is parsed.
constexpr qsizetype kMaxNumberChars = 7;
constexpr qsizetype kMaxNoteChars = 500;

// Comma or point as the decimal separator; none for anything but a finite plain number.
std::optional<double> parseNumber(const QString &text);
QString shortNumber(double x);
std::optional<std::pair<double, double>> plausibleRange(const TrainingExercise &exercise);
std::optional<QString> rangeError(const QString &exerciseId, const QString &text);
std::optional<QString> rangeErrorForKey(const TrainingFormState &form, const QString &key);

QString slotKey(const QString &exerciseId, const QString &cut);
std::optional<double> totalFor(const TrainingFormState &form, const QString &exerciseId,
                               const QString &cut, qint64 playerId);

// The value keys "exercise|cut|player" of athletes in the roster.
QList<QPair<QString, int>> countsByExercise(const TrainingFormState &form,
                                            const QSet<qint64> &rosterIds);
int entryCount(const TrainingFormState &form, const QSet<qint64> &rosterIds);
std::pair<int, QString> invalidSummary(const TrainingFormState &form,
                                       const QSet<qint64> &rosterIds);

// Players of the team: jersey numbers first, ascending, then the rest; ties by nickname.
QList<Player> rosterOf(const QList<Player> &players, qint64 teamId);

// Text edits; each returns the text the field must show when it differs from what was typed.
std::optional<QString> onValueChanged(TrainingFormState &form, const QString &key,
                                      const QString &text, std::optional<double> cap);
QString step(TrainingFormState &form, const QString &key, int delta, std::optional<double> cap);
bool clearValue(TrainingFormState &form, const QString &key);
void setTotal(TrainingFormState &form, const QString &key, const QString &text);
void clearEntries(TrainingFormState &form);
void selectExercise(TrainingFormState &form, const QString &id);
bool changeKind(TrainingFormState &form, const QString &kind);

Json draftJson(const TrainingFormState &form, bool cleared = false);
// Each member on its own: a member that fails its test leaves its field as it was.
void restoreDraft(TrainingFormState &form, const Json &draft, const QList<Team> &teams);

QString shortDate(const QDate &date, bool withYear);
// The names and lines the form shows for kinds and exercises.
QString kindLabel(const QString &kind);
QString exerciseHint(const TrainingExercise &exercise);
// The description, or the hint when there is none.
QString exerciseSubtitle(const TrainingExercise &exercise);
// "3 lançamentos já digitados".
QString countLine(int n);
QString plural(int n, const QString &one, const QString &other);

// What a save writes: one session per kind with measures, physical first.
struct TrainingSaveBatch {
    QList<QPair<TrainingSession, QList<TrainingMeasure>>> sessions;
    int measureCount() const;
};
// The sessions of the typed values, or the message that stops the save.
std::variant<TrainingSaveBatch, TrainingMessage>
buildSave(const TrainingFormState &form, const QList<Player> &roster, QSet<qint64> usedIds = {});
QString savedMessage(const TrainingSaveBatch &batch);
// The warning after sending waiting sessions; none when there is nothing to say.
std::optional<QString> drainMessage(const TrainingDrainResult &result);
// One line per session the server refused, with its reason, for the tab to show.
QStringList refusalLines(const TrainingDrainResult &result);

// The save confirmation's figures.
struct TrainingSaveSummary {
    int entries = 0;
    int possible = 0;
    int measuredAthletes = 0;
    QList<Player> missing;
    QString average; // "—" when not shown
    QString title;
};
TrainingSaveSummary saveSummary(const TrainingFormState &form, const QList<Player> &roster);

} // namespace trainingform
} // namespace tessaly
