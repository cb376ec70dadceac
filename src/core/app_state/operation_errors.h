#pragma once

#include "core/net/errors.h"

#include <QString>
#include <QtGlobal>

#include <utility>

namespace tessaly {

// A jersey number already taken: in the team, for a player, or in the game, for an opponent
// player. Its message is the sentence the calling dialog shows.
class DuplicateJerseyNumberException final : public GeneralFailure {
public:
    static DuplicateJerseyNumberException inTeam(qint64 number) {
        return DuplicateJerseyNumberException(
            QStringLiteral("Já existe um jogador com o número %1 neste time.").arg(number));
    }
    static DuplicateJerseyNumberException inGame(qint64 number) {
        return DuplicateJerseyNumberException(
            QStringLiteral("Já existe um jogador adversário com o número %1 neste jogo.")
                .arg(number));
    }

private:
    explicit DuplicateJerseyNumberException(QString message) : GeneralFailure(std::move(message)) {}
};

// An edit named a team or player that the state does not hold.
class NoSuchElementException final : public AppException {
public:
    using AppException::AppException;
};

} // namespace tessaly
