#pragma once

#include "core/app_state/app_state.h"

#include <QDate>
#include <QDateTime>
#include <QStringList>

namespace tessaly::test {

// A twelve-team competition, "Copa Verão 2024": three teams of the app (Leões, Tigres,
// Falcões) scout their games against each other and against nine teams known only by the
// name typed as opponent. One game is a draw, one a walkover. Each app team has six players
// with statistics lines; the app teams' mutual games are recorded by both sides.
inline AppState standingsSample(AppState base, int playersPerTeam = 6) {
    const QStringList names{QStringLiteral("Leões"), QStringLiteral("Tigres"),
                            QStringLiteral("Falcões")};
    const QStringList rivals{
        QStringLiteral("Águias"),  QStringLiteral("Panteras"), QStringLiteral("Ursos"),
        QStringLiteral("Lobos"),   QStringLiteral("Touros"),   QStringLiteral("Gaviões"),
        QStringLiteral("Cometas"), QStringLiteral("Raios"),    QStringLiteral("Tubarões")};
    base.teams.clear();
    base.players.clear();
    base.games.clear();
    base.cachedStats.clear();
    for (int t = 0; t < names.size(); ++t) base.teams.append(Team{t + 1, names[t], std::nullopt});
    const QStringList first{QStringLiteral("ana"),  QStringLiteral("bia"), QStringLiteral("caio"),
                            QStringLiteral("davi"), QStringLiteral("eva"), QStringLiteral("fábio"),
                            QStringLiteral("gabi"), QStringLiteral("hugo")};
    for (int t = 0; t < names.size(); ++t)
        for (int i = 0; i < playersPerTeam; ++i) {
            const qint64 id = 100 * (t + 1) + i;
            base.players.append(Player{id, t + 1,
                                       first[i % first.size()] + QStringLiteral(" ") +
                                           names[t].toLower() +
                                           (i >= first.size() ? QString::number(i) : QString()),
                                       i + 4, std::nullopt});
        }
    qint64 gameId = 1000;
    const auto addGame = [&](qint64 team, const QString &opponent, int day, qint64 own,
                             qint64 other) -> Game & {
        Game g;
        g.id = ++gameId;
        g.teamId = team;
        g.opponent = opponent;
        g.date = DateTime::fromQDateTime(QDateTime(QDate(2024, 2, 3).addDays(day), QTime(19, 0)));
        g.competition = QStringLiteral("Copa Verão 2024");
        g.status = QStringLiteral("finished");
        g.ourScore = own;
        g.opponentScore = other;
        base.games.append(g);
        // Lines for the players of the owning team: points add up to the team's score.
        for (int i = 0; i < playersPerTeam; ++i) {
            PlayerGameStats s;
            s.gameId = g.id;
            s.playerId = 100 * team + i;
            s.didPlay = true;
            s.fg2Made = (own / 2) / playersPerTeam + (i == 0 ? (own / 2) % playersPerTeam : 0);
            s.fg2Miss = 3 + i % 3;
            s.fg3Made = (i + day) % 3;
            s.dreb = 2 + (i * 3 + day) % 5;
            s.oreb = (i + day) % 2;
            s.ast = (i * 2 + day) % 4;
            s.steal = (i + day) % 3 == 0 ? 1 : 0;
            s.blkOrBadRebound = i == 5 ? 1 : 0;
            base.cachedStats.append(s);
        }
        return base.games.last();
    };
    int day = 0;
    // The app teams' mutual games, recorded by both sides (the second record is a mirror).
    addGame(1, QStringLiteral("Tigres"), day, 71, 64);
    addGame(2, QStringLiteral("Leões"), day, 64, 71);
    day += 3;
    addGame(1, QStringLiteral("Falcões"), day, 80, 77);
    addGame(3, QStringLiteral("Tigres"), day + 1, 66, 66); // the draw
    // Each app team against the nine rivals, with scores from a fixed pattern.
    for (int r = 0; r < rivals.size(); ++r) {
        for (int t = 1; t <= 3; ++t) {
            if ((r + t) % 3 == 0) continue; // not everybody met everybody
            day += 2;
            const qint64 own = 55 + (r * 7 + t * 11) % 30;
            const qint64 other = 52 + (r * 13 + t * 5) % 30;
            addGame(t, rivals[r], day, own, own == other ? other + 1 : other);
        }
    }
    Game &wo = addGame(2, QStringLiteral("Cometas"), day + 2, 20, 0);
    wo.woOurPlayers = 5;
    wo.woOpponentPlayers = 3;
    return base;
}

} // namespace tessaly::test
