/*
 * Builds one small season in memory for report tests, plus two helpers, also used elsewhere, that
 * make a finished game and a stat line. state() takes a base AppState and replaces only its teams,
 * players, games and cached stats, so anything else the caller loaded stays. The ids are constexpr
 * so tests can name the same games and players the data uses.
 */
#pragma once

#include "core/app_state/app_state.h"

#include <QDate>
#include <QString>

#include <optional>

namespace tessaly::test {

// A small season of the team "Leões": three finished games (two scouted, one walkover), a
// draft game, and a game that the rival team "Tigres" recorded against Leões.
struct Season {
    static constexpr qint64 leoes = 1, tigres = 2;
    static constexpr qint64 ana = 11, bia = 12, caio = 13, rival = 21;
    static constexpr qint64 g1 = 101, g2 = 102, wo = 103, draft = 104, rivalGame = 105;

    // Every game made here is finished and starts at 19:00 local time on the given day; either
    // score may be absent.
    static Game game(qint64 id, qint64 team, const QString &opponent, QDate day,
                     std::optional<qint64> own, std::optional<qint64> other,
                     const QString &competition = QStringLiteral("Liga")) {
        Game g;
        g.id = id;
        g.teamId = team;
        g.opponent = opponent;
        g.date = DateTime::fromQDateTime(QDateTime(day, QTime(19, 0)));
        g.competition = competition;
        g.status = QStringLiteral("finished");
        g.ourScore = own;
        g.opponentScore = other;
        return g;
    }
    // Sets only two-point makes and misses, assists and fouls; every other counter keeps its
    // default.
    static PlayerGameStats line(qint64 game, qint64 player, qint64 fg2, qint64 fg2Miss, qint64 ast,
                                qint64 fouls = 0) {
        PlayerGameStats s;
        s.gameId = game;
        s.playerId = player;
        s.fg2Made = fg2;
        s.fg2Miss = fg2Miss;
        s.ast = ast;
        s.fouls = fouls;
        return s;
    }

    static AppState state(AppState base) {
        base.teams = {Team{leoes, QStringLiteral("Leões"), std::nullopt},
                      Team{tigres, QStringLiteral("Tigres"), std::nullopt}};
        Player a{ana, leoes, QStringLiteral("ana souza"), 7, std::nullopt};
        Player b{bia, leoes, QStringLiteral("bia"), 4, std::nullopt};
        Player c{caio, leoes, QStringLiteral("caio"), std::nullopt, std::nullopt};
        Player r{rival, tigres, QStringLiteral("rui"), 9, std::nullopt};
        base.players = {a, b, c, r};
        // The walkover is 20–0 in the Copa, with five players on our side and three on theirs.
        Game wo = game(Season::wo, leoes, QStringLiteral("Ursos"), QDate(2025, 3, 20), 20, 0,
                       QStringLiteral("Copa"));
        wo.woOurPlayers = 5;
        wo.woOpponentPlayers = 3;
        Game draftGame = game(draft, leoes, QStringLiteral("Panteras"), QDate(2025, 3, 25), 0, 0);
        draftGame.status = QStringLiteral("draft");
        base.games = {
            game(g1, leoes, QStringLiteral("Tigres"), QDate(2025, 3, 1), 30, 20),
            game(g2, leoes, QStringLiteral("Falcões"), QDate(2025, 3, 10), 18, 24), wo, draftGame,
            game(rivalGame, tigres, QStringLiteral("leões "), QDate(2025, 3, 15), 22, 22)};
        // Two of the three Leões players have lines in g1 and g2, one of them also in the rival's
        // game; the walkover and the draft have none.
        base.cachedStats = {line(g1, ana, 10, 5, 2),          line(g1, bia, 5, 5, 4, 3),
                            line(g2, ana, 6, 6, 1, 1),        line(g2, bia, 3, 7, 5, 2),
                            line(rivalGame, rival, 11, 2, 0), line(rivalGame, ana, 8, 4, 3)};
        return base;
    }
};

// A report screen pushed over a plain first page in a shown window, over a loaded state.

} // namespace tessaly::test
