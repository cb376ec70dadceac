/*
 * Turns a team's sessions and measures into the data the evolution report draws.
 * availableExercises and mostMeasured choose which exercises can be shown and which one to open
 * with. sessionDates and sessionNotes build lookups keyed by session id, and buildSeries joins
 * measures against them to make one sorted series per rostered athlete. alignedValues then lays
 * each series onto a shared date axis. Every function reads only its arguments.
 */
#include "presentation/training/logic/training_series.h"

#include "domain/text.h"

#include <algorithm>

namespace tessaly::trainingseries {

// Removes at most one leading "qdr_" or "fis_", turns underscores into spaces, trims, and
// uppercases the first character, so "fis_salto_alto" becomes "Salto alto".
QString humanizarId(const QString &id) {
    QString rest = id;
    if (rest.startsWith(QLatin1String("qdr_")))
        rest = rest.mid(4);
    else if (rest.startsWith(QLatin1String("fis_")))
        rest = rest.mid(4);
    rest.replace(u'_', u' ');
    rest = rest.trimmed();
    // An id that is empty after stripping, such as "qdr_" or "__", is returned unchanged.
    if (rest.isEmpty()) return id;
    return rest.left(1).toUpper() + rest.mid(1);
}

QList<TrainingExercise> availableExercises(qint64 teamId, const QList<TrainingSession> &sessions,
                                           const QList<TrainingMeasure> &measures) {
    // Only this team's sessions are indexed, so measures from other teams or unknown sessions are
    // dropped at the check below.
    QHash<qint64, QString> kindOf;
    for (const auto &s : sessions)
        if (s.teamId == teamId) kindOf.insert(s.id, s.kind);
    // seen keeps first-seen order, while seenKind removes duplicates and records the kind of the
    // session where each exercise first appeared.
    QStringList seen;
    QHash<QString, QString> seenKind;
    for (const auto &m : measures) {
        const auto it = kindOf.constFind(m.sessionId);
        if (it == kindOf.constEnd() || seenKind.contains(m.exerciseId)) continue;
        seen.append(m.exerciseId);
        seenKind.insert(m.exerciseId, *it);
    }
    QList<TrainingExercise> out;
    QSet<QString> taken;
    // The first pass takes catalogue entries with at least one measure, in catalogue order.
    for (const auto &e : trainingCatalogue())
        if (seenKind.contains(e.id)) {
            out.append(e);
            taken.insert(e.id);
        }
    // The second pass takes ids that trainingExercise resolves but the catalogue pass did not
    // take, in the order they were first seen.
    for (const QString &id : seen)
        if (!taken.contains(id))
            if (const auto e = trainingExercise(id)) {
                out.append(*e);
                taken.insert(id);
            }
    // Ids unknown to both get a synthetic exercise, sorted by text; the kind comes from the first
    // measure seen.
    QStringList rest;
    for (const QString &id : seen)
        if (!taken.contains(id)) rest.append(id);
    std::sort(rest.begin(), rest.end());
    for (const QString &id : rest) {
        TrainingExercise e;
        e.id = id;
        e.label = humanizarId(id);
        e.kind = seenKind.value(id);
        e.unit = TrainingUnit::razao;
        e.decimals = 0;
        e.direction = TrainingDirection::neutro;
        e.mode = TrainingMeasureMode::unico;
        out.append(e);
    }
    return out;
}

QHash<qint64, QDate> sessionDates(qint64 teamId, const QList<TrainingSession> &sessions,
                                  const std::optional<TrainingPeriod> &period) {
    QHash<qint64, QDate> out;
    for (const auto &s : sessions)
        if (s.teamId == teamId && (!period || period->contains(s.date))) out.insert(s.id, s.date);
    return out;
}

QHash<qint64, QString> sessionNotes(const QList<TrainingSession> &sessions) {
    QHash<qint64, QString> out;
    for (const auto &s : sessions)
        if (s.note && !s.note->trimmed().isEmpty()) out.insert(s.id, s.note->trimmed());
    return out;
}

TrainingExercise mostCounted(const QList<TrainingExercise> &list,
                             const QHash<QString, int> &counts) {
    // The list must not be empty. Exercises missing from counts count as zero, and the strict ">"
    // keeps the earlier one on a tie: for [a, b] with a=3 and b=3, the result is a.
    TrainingExercise best = list.first();
    int bestCount = counts.value(best.id);
    for (const auto &e : list)
        if (counts.value(e.id) > bestCount) {
            best = e;
            bestCount = counts.value(e.id);
        }
    return best;
}

TrainingExercise mostMeasured(const QList<TrainingExercise> &list, qint64 teamId,
                              const QList<TrainingSession> &sessions,
                              const QList<TrainingMeasure> &measures,
                              const std::optional<TrainingPeriod> &period) {
    const QHash<qint64, QDate> days = sessionDates(teamId, sessions, period);
    QHash<QString, int> counts;
    for (const auto &m : measures)
        if (days.contains(m.sessionId)) ++counts[m.exerciseId];
    return mostCounted(list, counts);
}

QList<Player> reportRoster(const QList<Player> &players, qint64 teamId) {
    QList<Player> out;
    for (const auto &p : players)
        if (p.teamId == teamId) out.append(p);
    // The sort is stable. Players with different numbers sort ascending, numbered players go
    // before those without, and everything else is ordered by capitalised nickname, so equal
    // nicknames keep their input order.
    std::stable_sort(out.begin(), out.end(), [](const Player &a, const Player &b) {
        if (a.jerseyNumber && b.jerseyNumber && *a.jerseyNumber != *b.jerseyNumber)
            return *a.jerseyNumber < *b.jerseyNumber;
        if (a.jerseyNumber.has_value() != b.jerseyNumber.has_value())
            return a.jerseyNumber.has_value();
        return capitalizeWords(a.nickname) < capitalizeWords(b.nickname);
    });
    return out;
}

QList<TrainingPlayerSeries>
buildSeries(const QList<Player> &roster, std::optional<qint64> athleteId,
            const QHash<qint64, QDate> &days, const QHash<qint64, QString> &notes,
            const QList<TrainingMeasure> &measures, const TrainingExercise &exercise,
            const QString &cut, const std::optional<QString> &qualificador) {
    QHash<qint64, QList<EvolutionPoint>> byPlayer;
    for (const auto &m : measures) {
        // The cut is compared exactly, so an empty cut matches only measures with an empty cut.
        if (m.exerciseId != exercise.id || m.cut != cut) continue;
        const auto day = days.constFind(m.sessionId);
        if (day == days.constEnd()) continue;
        const auto note = notes.constFind(m.sessionId);
        byPlayer[m.playerId].append(EvolutionPoint{
            *day, m.value, m.total, m.id,
            note == notes.constEnd() ? std::nullopt : std::optional<QString>(*note)});
    }
    QList<TrainingPlayerSeries> out;
    for (const Player &p : roster) {
        // The output follows roster order, and measures of players who are not on the roster are
        // never shown.
        if (athleteId && p.id != *athleteId) continue;
        auto it = byPlayer.find(p.id);
        if (it == byPlayer.end() || it->isEmpty()) continue;
        QList<EvolutionPoint> points = *it;
        // Same-day measures are ordered by measure id, so the last point of a day is the one with
        // the highest id.
        std::sort(points.begin(), points.end(),
                  [](const EvolutionPoint &a, const EvolutionPoint &b) {
                      return a.date != b.date ? a.date < b.date : a.id < b.id;
                  });
        // This is reached only with at least one point, because of the emptiness check above.
        out.append(TrainingPlayerSeries{p, qualificador, points,
                                        *summarizeTrainingEvolution(points, exercise.direction)});
    }
    return out;
}

QList<TrainingExercise> candidatosComparacao(const QList<TrainingExercise> &list,
                                             const TrainingExercise &focus) {
    QList<TrainingExercise> out;
    // Candidates share the focus exercise's unit and direction and exclude the focus itself.
    for (const auto &e : list)
        if (e.id != focus.id && e.unit == focus.unit && e.direction == focus.direction)
            out.append(e);
    return out;
}

bool isPercentList(const QList<TrainingPlayerSeries> &series) {
    // Only the first point of the first series decides the answer for the whole list.
    return !series.isEmpty() && !series.first().points.isEmpty() &&
           series.first().points.first().total.has_value();
}

} // namespace tessaly::trainingseries

namespace tessaly {

// For dates [1,2,3,4] and points on days 1 and 3, the result is [v1, v1, v3, v3]. Dates before the
// first point give nullopt, and dates must be ascending for the carry to hold. When two points
// share a day, insert keeps the later one in the points order.
QList<std::optional<double>> TrainingPlayerSeries::alignedValues(const QList<QDate> &dates) const {
    QHash<QDate, double> byDay;
    for (const auto &p : points) byDay.insert(p.date, p.compared());
    QList<std::optional<double>> out;
    std::optional<double> carried;
    bool any = false;
    for (const QDate &d : dates) {
        const auto it = byDay.constFind(d);
        if (it != byDay.constEnd()) {
            carried = *it;
            any = true;
        }
        out.append(carried);
    }
    // When no axis date matches a point, the result is an empty list rather than a list of nullopt
    // values.
    if (!any) return {};
    return out;
}

} // namespace tessaly
