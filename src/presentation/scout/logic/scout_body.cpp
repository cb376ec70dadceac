/*
 * Turns a derived ScoutView plus the screen's own BodyMarks into a BodyShape, the value compared
 * to decide whether the body must be rebuilt, and builds the notice texts for a short roster or a
 * broken line-up. bodyShapeOf reduces players to ids and (id, name, jersey) entries and sorts the
 * saved periods, so equality follows the content that the widgets show rather than whole player
 * records or the order of a set.
 */
#include "presentation/scout/logic/scout_body.h"

#include <algorithm>

namespace tessaly::scout {

// mid(0, 5) returns the whole list when it holds fewer than five, so a short opponent roster gives
// fewer than five players on court.
QList<OpponentPlayer> opponentOnCourt(const ScoutView &view) {
    return view.opponentPlayers.mid(0, 5);
}

// A QSet has no defined iteration order; sorting makes two equal sets give equal lists, so a
// BodyShape comparison never sees a change that is not there.
QList<qint64> sortedPeriods(const QSet<qint64> &periods) {
    QList<qint64> sorted(periods.cbegin(), periods.cend());
    std::sort(sorted.begin(), sorted.end());
    return sorted;
}

// Any field that changes which widgets exist or what a card names must be copied here, or the
// screen would keep a stale body. Our players without a jersey number carry -1, and an opponent
// without a name carries an empty string.
BodyShape bodyShapeOf(const ScoutView &view, const BodyMarks &marks) {
    BodyShape shape;
    shape.finished = view.finished;
    shape.finishedQueued = marks.finishedQueued;
    shape.periodOpen = marks.periodOpen;
    shape.shortRoster = view.shortRoster;
    shape.brokenLineup = view.brokenLineup;
    shape.startersMissing = view.startersMissing;
    shape.opponentEnabled = view.opponentEnabled;
    shape.period = view.period;
    for (const Player &p : view.onCourt) shape.onCourt.append(p.id);
    shape.focusedPlayerId = marks.focusedPlayerId;
    shape.focusOnOpponent = marks.focusOnOpponent;
    shape.enabledStats = view.enabledStats;
    shape.enabledQuarterStats = view.enabledQuarterStats;
    shape.savedPeriods = sortedPeriods(marks.savedPeriods);
    shape.wide = marks.wide;
    shape.showOpponentSide = marks.showOpponentSide;
    for (const OpponentPlayer &p : opponentOnCourt(view)) shape.opponentOnCourt.append(p.id);
    // The saved-period cards name both rosters: a renamed player rebuilds them.
    for (const Player &p : std::as_const(view.teamPlayers))
        shape.names.append({p.id, p.nickname, p.jerseyNumber.value_or(-1)});
    shape.opponentNames.reserve(view.opponentPlayers.size());
    for (const OpponentPlayer &p : std::as_const(view.opponentPlayers))
        shape.opponentNames.append({p.id, p.name.value_or(QString()), p.jerseyNumber});
    return shape;
}

QString shortRosterText(const QString &teamName, qsizetype players) {
    // k is how many more players would make five: with 3 players k is 2 and the text asks for "2
    // atletas"; k of 1 picks the singular. The view sets shortRoster only below five players.
    const qsizetype k = 5 - players;
    return QStringLiteral("O scout precisa de 5 atletas em quadra e ") + teamName +
           QStringLiteral(" tem ") + QString::number(players) + QStringLiteral(". Cadastre mais ") +
           (k == 1 ? QStringLiteral("1 atleta") : QString::number(k) + QStringLiteral(" atletas")) +
           QStringLiteral(" para escolher os titulares.");
}

QString brokenLineupText(const QString &teamName, qsizetype missing) {
    // A count of exactly 1 picks the singular sentence; any other count, 0 included, uses the
    // plural one with the number.
    return missing == 1
               ? QStringLiteral("Falta 1 atleta em quadra: ele não está mais no elenco de ") +
                     teamName +
                     QStringLiteral(". O que ele marcou continua guardado e vai para o "
                                    "servidor, mas não aparece no placar desta tela.")
               : QStringLiteral("Faltam ") + QString::number(missing) +
                     QStringLiteral(" atletas em quadra: eles não estão mais no elenco de ") +
                     teamName +
                     QStringLiteral(". O que marcaram continua guardado e vai para o "
                                    "servidor, mas não aparece no placar desta tela.");
}

} // namespace tessaly::scout
