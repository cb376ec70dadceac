/*
 * Holds the statistics arithmetic and the game selection the reports share: reading one statistic
 * from a line, summing it over lines held either by value or by pointer, the shooting totals
 * behind TS% and eFG%, and picking a team's lines. filterGamesForTeam selects a team's finished
 * games, both those it recorded and those recorded against it by name, and applies the filter's
 * dates, competition, opponent and last-N limit, newest first. The competition and opponent option
 * lists are built from that same selection with an empty filter. GamePerspective gives a game from
 * the chosen team's side, swapping the scores when the team was the recorded opponent. Text
 * helpers for missing values, one decimal and percentages close the file.
 */
#include "presentation/reports/logic/report_stats.h"

#include "domain/scoring.h"
#include "presentation/reports/logic/report_kit_logic.h"

#include <QHash>

#include <algorithm>
#include <cmath>

namespace tessaly {
namespace {

// Percentage keys sum to 0 because they are ratios, not counts. The if constexpr lets one loop
// serve lists of lines and lists of pointers to lines.
template <typename Lines>
qint64 sumOf(const Lines &lines, StatKey key) {
    if (isPercentStat(key)) return 0;
    qint64 total = 0;
    for (const auto &line : lines) {
        if constexpr (std::is_pointer_v<std::decay_t<decltype(line)>>)
            total += statValueOf(*line, key);
        else
            total += statValueOf(line, key);
    }
    return total;
}

// The percentage is computed once over the totals of all lines, not averaged per line. A 10-point
// line on 10 attempts and a 0-point line on 2 attempts count as 10 points on 12 attempts.
template <typename Lines>
std::optional<double> percentOver(const Lines &lines, StatKey key) {
    ShootingTotals totals;
    for (const auto &line : lines) {
        if constexpr (std::is_pointer_v<std::decay_t<decltype(line)>>)
            totals.add(*line);
        else
            totals.add(line);
    }
    return totals.percentOf(key);
}

// Returns the first team with the id, or null. The pointer points into `teams` and is valid only
// while that list is unchanged.
const Team *teamById(const QList<Team> &teams, qint64 id) {
    for (const Team &t : teams)
        if (t.id == id) return &t;
    return nullptr;
}

// Empty names and exact duplicates are dropped. Names that differ only in case are both kept.
QStringList sortedDistinct(const QStringList &names) {
    QStringList out;
    QSet<QString> seen;
    for (const QString &n : names) {
        if (n.isEmpty() || seen.contains(n)) continue;
        seen.insert(n);
        out.append(n);
    }
    // QString's operator< compares UTF-16 code units, case-sensitively.
    std::sort(out.begin(), out.end());
    return out;
}

} // namespace

// The percentage keys read 0 from a single line. The final return covers a value outside the
// enumerators.
qint64 statValueOf(const PlayerGameStats &s, StatKey key) {
    switch (key) {
    case StatKey::pts:
        return s.points();
    case StatKey::band:
        return s.bandMade;
    case StatKey::fg2:
        return s.fg2Made;
    case StatKey::fg3:
        return s.fg3Made;
    case StatKey::ft:
        return s.ftMade;
    case StatKey::ast:
        return s.ast;
    case StatKey::oreb:
        return s.oreb;
    case StatKey::dreb:
        return s.dreb;
    case StatKey::tov:
        return s.turnoverLost;
    case StatKey::steal:
        return s.steal;
    case StatKey::block:
        return s.blkOrBadRebound;
    case StatKey::fouls:
        return s.fouls;
    case StatKey::foulsDrawn:
        return s.foulsDrawn;
    case StatKey::intercept:
        return s.intercept;
    case StatKey::recoveredBall:
        return s.recoveredBall;
    case StatKey::badPass:
        return s.badPass;
    case StatKey::cutAllowed:
        return s.cutAllowed;
    case StatKey::defHelp:
        return s.defHelp;
    case StatKey::isoAtt:
        return s.isoAtt;
    case StatKey::violation:
        return s.violation;
    case StatKey::forcedDecision:
        return s.forcedDecision;
    case StatKey::badRead:
        return s.badRead;
    case StatKey::tsPercent:
    case StatKey::efgPercent:
        return 0;
    }
    return 0;
}

qint64 statSumOf(const QList<PlayerGameStats> &lines, StatKey key) { return sumOf(lines, key); }
qint64 statSumOf(const StatLineRefs &lines, StatKey key) { return sumOf(lines, key); }

// For these keys a lower value is better, which statAggregateLines uses to swap its best and worst
// game.
bool isNegativeStat(StatKey key) {
    switch (key) {
    case StatKey::fouls:
    case StatKey::tov:
    case StatKey::badPass:
    case StatKey::cutAllowed:
    case StatKey::violation:
    case StatKey::forcedDecision:
    case StatKey::badRead:
        return true;
    default:
        return false;
    }
}

bool isPercentStat(StatKey key) { return key == StatKey::tsPercent || key == StatKey::efgPercent; }

// Points come from points(), so points typed by hand also count toward TS%.
void ShootingTotals::add(const PlayerGameStats &line) {
    points += line.points();
    fieldGoalAttempts += line.fieldGoalAttempts();
    freeThrowAttempts += line.freeThrowAttempts();
    // Makes come from the counted shots even when the points were typed by hand.
    fieldGoalsMade += line.bandMade + line.fg2Made + line.fg3Made;
    threesMade += line.fg3Made;
}

// TS = PTS / (2 × (FGA + 0.44 × FTA)). For 20 points, 15 FGA and 5 FTA the divisor is 2 × 17.2 =
// 34.4, giving about 0.581. A divisor that is not positive, or is NaN, gives none.
std::optional<double> ShootingTotals::trueShooting() const {
    const double divisor = 2.0 * (double(fieldGoalAttempts) + 0.44 * double(freeThrowAttempts));
    if (!(divisor > 0)) return std::nullopt;
    return double(points) / divisor;
}

// eFG = (FGM + 0.5 × 3PM) / FGA: 6 makes that include 2 threes, on 14 attempts, give 7 / 14 = 0.5.
std::optional<double> ShootingTotals::effectiveFieldGoal() const {
    if (fieldGoalAttempts < 1) return std::nullopt;
    return (double(fieldGoalsMade) + 0.5 * double(threesMade)) / double(fieldGoalAttempts);
}

std::optional<double> ShootingTotals::percentOf(StatKey key) const {
    if (key == StatKey::tsPercent) return trueShooting();
    if (key == StatKey::efgPercent) return effectiveFieldGoal();
    return std::nullopt;
}

std::optional<double> shootingPercentOf(const QList<PlayerGameStats> &lines, StatKey key) {
    return percentOver(lines, key);
}
std::optional<double> shootingPercentOf(const StatLineRefs &lines, StatKey key) {
    return percentOver(lines, key);
}

// Keeps the lines of the given games except those of players listed with another team. Lines of
// players missing from `players` are kept.
QList<PlayerGameStats> teamStatsOf(const QList<Player> &players,
                                   const QList<PlayerGameStats> &stats, const QSet<qint64> &gameIds,
                                   qint64 teamId) {
    QSet<qint64> foreign;
    for (const Player &p : players)
        if (p.teamId != teamId) foreign.insert(p.id);
    QList<PlayerGameStats> out;
    for (const PlayerGameStats &line : stats)
        if (gameIds.contains(line.gameId) && !foreign.contains(line.playerId)) out.append(line);
    return out;
}

namespace {

// Games are kept before the bound's own local reading one calendar day later, which is not 24
// hours later on the days the clock is put forward or back. A bound at the start of its day
// (midnight, or the first reading of a day whose midnight the clock skips) takes in that whole
// day, up to the start of the next.
qint64 endOfPeriod(const DateTime &to) {
    const QDateTime local = to.toQDateTime().toLocalTime();
    const QDate day = local.date();
    const qint64 dayStart = DateTime::firstAtOrAfterLocal(day, QTime(0, 0)).microsSinceEpoch();
    if (to.microsSinceEpoch() == dayStart)
        return DateTime::firstAtOrAfterLocal(day.addDays(1), QTime(0, 0)).microsSinceEpoch();
    // The time carried to the next day has milliseconds only, so the microseconds below the
    // millisecond are added back afterwards.
    const qint64 belowMillis = to.microsSinceEpoch() - to.millisSinceEpoch() * 1000;
    return DateTime::firstAtOrAfterLocal(day.addDays(1), local.time()).microsSinceEpoch() +
           belowMillis;
}

} // namespace

// An unknown team id gives an empty list. Games recorded by another team count as against this
// team when their opponent equals this team's name, trimmed and compared in lower case.
QList<Game> filterGamesForTeam(const QList<Game> &games, const QList<Team> &teams,
                               const ReportsFilterState &filter, qint64 teamId) {
    const Team *team = teamById(teams, teamId);
    if (!team) return {};
    const QString nameKey = team->name.trimmed().toLower();

    // Own games first, then those recorded against the team, each game once. One pass keeps
    // list order inside each group.
    QList<const Game *> own;
    QList<const Game *> against;
    for (const Game &g : games) {
        if (g.teamId == teamId)
            own.append(&g);
        else if (g.opponent.trimmed().toLower() == nameKey)
            against.append(&g);
    }
    // Deduplicating by id keeps a game that falls in both groups, or that appears twice in the
    // input, only once, and in its first position.
    QSet<qint64> seen;
    QList<const Game *> picked;
    picked.reserve(own.size() + against.size());
    const auto keep = [&](const Game *g) {
        if (seen.contains(g->id)) return;
        seen.insert(g->id);
        picked.append(g);
    };
    for (const Game *g : own) keep(g);
    for (const Game *g : against) keep(g);

    // The option lists offer trimmed names, so both sides are compared trimmed or a stored
    // "Liga " would be offered as "Liga" and then match nothing.
    const QString competition =
        filter.competition ? filter.competition->trimmed().toLower() : QString();
    const QString opponent = filter.opponent ? filter.opponent->trimmed().toLower() : QString();

    // The `from` bound is inclusive and the computed end is exclusive.
    std::optional<qint64> end;
    if (filter.to) end = endOfPeriod(*filter.to);

    QList<Game> out;
    for (const Game *g : picked) {
        // Games that are not finished never enter a report.
        if (!g->isFinished()) continue;
        const qint64 when = g->date.microsSinceEpoch();
        if (filter.from && when < filter.from->microsSinceEpoch()) continue;
        if (end && when >= *end) continue;
        if (!competition.isEmpty() &&
            g->competition.value_or(QString()).trimmed().toLower() != competition)
            continue;
        // The opponent is judged from the team's own side, so for a game recorded against the team
        // it is the recording team's name.
        if (!opponent.isEmpty() &&
            gamePerspectiveFor(*g, teamId, teams).opponentName.trimmed().toLower() != opponent)
            continue;
        out.append(*g);
    }
    // The stable sort puts the newest first and leaves games with equal dates in their
    // own-then-against order.
    std::stable_sort(out.begin(), out.end(), [](const Game &a, const Game &b) {
        return a.date.microsSinceEpoch() > b.date.microsSinceEpoch();
    });
    // The limit is applied after sorting, so it keeps the N newest matching games. A value of 0 or
    // less, or one not below the count, keeps them all.
    if (filter.lastGames && *filter.lastGames > 0 && *filter.lastGames < out.size())
        out.resize(*filter.lastGames);
    return out;
}

// An empty label when either score is missing. resultSealLook shows this as the "—" seal.
QString GamePerspective::resultLabel() const {
    if (!ownScore || !opponentScore) return QString();
    if (*ownScore > *opponentScore) return QStringLiteral("Vitória");
    if (*ownScore < *opponentScore) return QStringLiteral("Derrota");
    return QStringLiteral("Empate");
}

QString GamePerspective::scoreLabel() const {
    if (!ownScore || !opponentScore) return noValueText();
    return QString::number(*ownScore) + u'×' + QString::number(*opponentScore);
}

// The PDF variants use "-" and " x " where the screen uses "—" and "×".
QString GamePerspective::paperScoreLabel() const {
    if (!ownScore || !opponentScore) return QStringLiteral("-");
    return QString::number(*ownScore) + QStringLiteral(" x ") + QString::number(*opponentScore);
}

QString GamePerspective::paperResultLabel() const {
    if (!ownScore || !opponentScore) return QStringLiteral("-");
    return resultLabel();
}

// When the team owns the game, the typed opponent name is upper-cased and the scores stay as
// stored. Otherwise the owning team's name is used with the two scores swapped, or "ADVERSÁRIO"
// when that team is unknown.
GamePerspective gamePerspectiveFor(const Game &game, qint64 teamId, const QList<Team> &teams) {
    if (game.teamId == teamId) return {game.opponent.toUpper(), game.ourScore, game.opponentScore};
    const Team *owner = teamById(teams, game.teamId);
    return {owner ? owner->name.toUpper() : QStringLiteral("ADVERSÁRIO"), game.opponentScore,
            game.ourScore};
}

// The empty filter takes in every finished game of the team. Games without a competition give
// empty names, which sortedDistinct drops.
QStringList competitionOptionsForTeam(const QList<Game> &games, const QList<Team> &teams,
                                      qint64 teamId) {
    QStringList names;
    for (const Game &g : filterGamesForTeam(games, teams, {}, teamId))
        names.append(g.competition.value_or(QString()).trimmed());
    return sortedDistinct(names);
}

// An opponent name equal to the team's own name in capitals is left out of the options.
QStringList opponentOptionsForTeam(const QList<Game> &games, const QList<Team> &teams,
                                   qint64 teamId) {
    const Team *team = teamById(teams, teamId);
    const QString ownName = team ? team->name.toUpper() : QString();
    QStringList names;
    for (const Game &g : filterGamesForTeam(games, teams, {}, teamId)) {
        const QString name = gamePerspectiveFor(g, teamId, teams).opponentName.trimmed();
        if (name != ownName) names.append(name);
    }
    return sortedDistinct(names);
}

// Gives "Nenhum jogo" for zero, and the singular only for exactly 1.
QString contagemDeJogos(qint64 n) {
    if (n == 0) return QStringLiteral("Nenhum jogo");
    return QString::number(n) + (n == 1 ? QStringLiteral(" jogo") : QStringLiteral(" jogos"));
}

// Centres the content in 1280 px: a width of 1600 gives 160 on each side. Any width below 1320, or
// NaN, gets the 20 px minimum.
QMarginsF reportContentPadding(double availableWidth) {
    double side = (availableWidth - 1280.0) / 2.0;
    if (std::isnan(side) || side < 20.0) side = 20.0;
    return QMarginsF(side, 10.0, side, 10.0);
}

QString noValueText() { return QStringLiteral("—"); }

QString oneDecimal(double value) {
    QString text = QString::number(value, 'f', 1);
    // A small negative value would otherwise read "-0.0".
    if (text == u"-0.0") text = QStringLiteral("0.0");
    return text;
}

// A ratio of 0.4837 reads "48.4%", and a missing ratio reads "—".
QString percentText(std::optional<double> ratio) {
    if (!ratio) return noValueText();
    return oneDecimal(*ratio * 100.0) + u'%';
}

QString averageText(std::optional<double> value) {
    if (!value) return noValueText();
    return oneDecimal(*value);
}

} // namespace tessaly
