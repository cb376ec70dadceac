/*
 * Sample builders for the sync tests on top of the state samples: games with a chosen opponent,
 * stat lines holding only two-point makes, JSON parsing, and an object's keys as Qt strings.
 */
#pragma once

#include "core/app_state/app_state.h"
#include "support/state_samples.h"

#include <QString>

namespace tessaly::sync_samples {

// The records of the state's samples; a game here is dated by its id.
using namespace tessaly::samples;

inline Game game(qint64 id, qint64 teamId, const char *status,
                 const QString &opponent = QStringLiteral("Leões")) {
    // The time is a fixed base plus the id, so a game with a larger id is always dated later.
    Game g = samples::game(id, teamId, status, 1700000000000 + id);
    g.opponent = opponent;
    return g;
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
