#pragma once

#include "core/app_state/app_state.h"

#include <QString>

namespace tessaly::sync_samples {

inline DateTime at(qint64 millis) { return DateTime::fromMicrosSinceEpoch(millis * 1000, true); }

inline Team team(qint64 id, const QString &name) { return Team{id, name, std::nullopt}; }

inline Player player(qint64 id, qint64 teamId, const QString &nickname,
                     std::optional<qint64> jersey) {
    return Player{id, teamId, nickname, jersey, std::nullopt};
}

inline Game game(qint64 id, qint64 teamId, const char *status,
                 const QString &opponent = QStringLiteral("Leões")) {
    Game g;
    g.id = id;
    g.teamId = teamId;
    g.date = at(1700000000000 + id);
    g.opponent = opponent;
    g.status = QString::fromLatin1(status);
    return g;
}

inline GameEvent event(qint64 id, qint64 gameId, qint64 playerId, EventType type,
                       qint64 period = 1) {
    return GameEvent{id, gameId, playerId, type, period, at(1700000000000 + id)};
}

inline OpponentEvent opponentEvent(qint64 id, qint64 gameId, qint64 opponentPlayerId,
                                   EventType type, qint64 period = 1) {
    return OpponentEvent{id, gameId, opponentPlayerId, type, period, at(1700000000000 + id)};
}

inline Substitution substitution(qint64 id, qint64 gameId, qint64 period, qint64 out, qint64 in) {
    return Substitution{id, gameId, period, out, in, at(1700000000000 + id)};
}

inline PlayerGameStats line(qint64 playerId, qint64 gameId, qint64 fg2Made) {
    PlayerGameStats s;
    s.playerId = playerId;
    s.gameId = gameId;
    s.fg2Made = fg2Made;
    return s;
}

inline Json parse(const char *text) { return Json::parse(text); }

inline QStringList keysOf(const Json &object) {
    QStringList keys;
    for (const auto &[key, value] : object.items()) keys.append(QString::fromStdString(key));
    return keys;
}

} // namespace tessaly::sync_samples
