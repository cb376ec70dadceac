#pragma once

#include "domain/models.h"

#include <QList>
#include <QMap>

namespace tessaly {

// Everything one account holds: downloaded from the server, or built by the reports from
// the local state with the same meaning.
struct ServerDataState {
    QList<Team> teams;
    QList<Player> players;
    QList<Game> games;
    QList<PlayerGameStats> stats;
    QMap<qint64, QList<qint64>> gameStarters; // game id -> starting player ids
    QList<Substitution> substitutions;
    QMap<qint64, QMap<qint64, qint64>> quarterDurations; // game id -> period -> seconds
};

// Reads the answer of the data download tolerantly: malformed team, player, game and
// statistics rows are skipped. Shapes it cannot tolerate (a list element that is not an
// object, a starters or durations value of the wrong kind, a substitution field that is not
// a number) raise GeneralFailure. Each record keeps the members of its row that this version
// does not read, for the merge to weigh against the local copy's.
ServerDataState readServerData(const Json &answer);

} // namespace tessaly
