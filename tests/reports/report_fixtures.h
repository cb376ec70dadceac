#pragma once

// Lines and filters are written with designated initializers naming only what a case needs;
// the fields left out keep their defaults on purpose.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

#include "domain/models.h"

#include <QString>

#include <optional>

namespace tessaly::testing {

inline DateTime localAt(const char *text) { return *DateTime::parse(QString::fromUtf8(text)); }

inline Game finishedGame(qint64 id, qint64 teamId, const char *date, const char *opponent,
                         std::optional<qint64> our = std::nullopt,
                         std::optional<qint64> their = std::nullopt,
                         std::optional<QString> competition = std::nullopt) {
    Game g;
    g.id = id;
    g.teamId = teamId;
    g.date = localAt(date);
    g.opponent = QString::fromUtf8(opponent);
    g.status = QStringLiteral("finished");
    g.ourScore = our;
    g.opponentScore = their;
    g.competition = std::move(competition);
    return g;
}

inline Player player(qint64 id, qint64 teamId, const char *nickname,
                     std::optional<qint64> jersey = std::nullopt) {
    return Player{id, teamId, QString::fromUtf8(nickname), jersey, std::nullopt};
}

} // namespace tessaly::testing
