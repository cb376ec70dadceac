/*
 * Turns the stored game events of AppState into the scout screen's statistics tables. It builds a
 * whole-game summary, with an opponent section when scouted, and one card per saved period. Each
 * builder finds the game, picks the players (the starters and those who came in, or the roster)
 * and tallies events per player through count. fillCells then formats every line's cells against
 * its section's point total and line count. Period scores come from events, or from typed quarter
 * scores for opponents not scouted. statsColumnWidths sizes the table's columns for layout.
 */
#include "presentation/scout/logic/game_summary.h"

#include "domain/scoring.h"
#include "domain/text.h"
#include "presentation/scout/logic/period_saving.h"

#include <QSet>

#include <algorithm>
#include <cmath>

namespace tessaly::scout {
namespace {

// This is the fixed left-to-right order of the columns. summaryColumns only filters it, so a
// stat's position never depends on the order of quarterStats.
const QList<StatKey> &columnOrder() {
    static const QList<StatKey> order = {StatKey::pts,       StatKey::fg2,        StatKey::ft,
                                         StatKey::tsPercent, StatKey::efgPercent, StatKey::ast,
                                         StatKey::tov,       StatKey::oreb};
    return order;
}

// Rounds half up to a whole percent: 0.619 gives floor(62.4) = 62, "62%".
QString percent(double value) {
    return QString::number(qint64(std::floor(value * 100 + 0.5))) + QStringLiteral("%");
}

// Adds the event's points and increments the one counter its type maps to. Types outside the list
// add their points and touch no counter.
void count(StatsLineCounts &c, EventType type) {
    c.points += eventTypePoints(type);
    switch (type) {
    case EventType::bandMade:
        ++c.bandMade;
        break;
    case EventType::bandMiss:
        ++c.bandMiss;
        break;
    case EventType::fg2Made:
        ++c.fg2Made;
        break;
    case EventType::fg2Miss:
        ++c.fg2Miss;
        break;
    case EventType::fg3Made:
        ++c.fg3Made;
        break;
    case EventType::fg3Miss:
        ++c.fg3Miss;
        break;
    case EventType::ftMade:
        ++c.ftMade;
        break;
    case EventType::ftMiss:
        ++c.ftMiss;
        break;
    case EventType::assist:
        ++c.assist;
        break;
    case EventType::turnover:
        ++c.turnover;
        break;
    case EventType::oreb:
        ++c.oreb;
        break;
    case EventType::dreb:
        ++c.dreb;
        break;
    default:
        break;
    }
}

std::optional<Game> findGame(const AppState &s, qint64 gameId) {
    for (const Game &g : s.games)
        if (g.id == gameId) return g;
    return std::nullopt;
}

QString teamNameOf(const AppState &s, qint64 teamId) {
    for (const Team &t : s.teams)
        if (t.id == teamId) return t.name;
    return QString();
}

// Lists, for the lineup first and then in roster order, the own players with those ids.
QList<Player> listPlayers(const AppState &s, qint64 teamId, const QList<qint64> &lineup,
                          const QSet<qint64> &ids) {
    QList<Player> out;
    QSet<qint64> listed;
    // Lineup ids come first, in lineup order, each only when it is a player of teamId.
    for (qint64 id : lineup) {
        for (const Player &p : s.players) {
            if (p.id != id || p.teamId != teamId) continue;
            out.append(p);
            listed.insert(id);
            break;
        }
    }
    // The remaining ids follow in s.players order; `listed` keeps a player already taken from the
    // lineup from appearing twice.
    for (const Player &p : s.players)
        if (p.teamId == teamId && ids.contains(p.id) && !listed.contains(p.id)) {
            out.append(p);
            listed.insert(p.id);
        }
    return out;
}

QList<Player> roster(const AppState &s, qint64 teamId) {
    QList<Player> out;
    for (const Player &p : s.players)
        if (p.teamId == teamId) out.append(p);
    return out;
}

// Only a lineup of exactly five counts as recorded starters. Any other size, including none
// stored, yields nullopt, and callers fall back to the whole roster.
std::optional<QList<qint64>> startersOf(const AppState &s, qint64 gameId) {
    const QList<qint64> starters = s.gameStarters.value(gameId);
    if (starters.size() != 5) return std::nullopt;
    return starters;
}

// A missing or blank name (after trimming) becomes "Jogador #" plus the jersey, e.g. "Jogador #7".
QString opponentLineName(const OpponentPlayer &p) {
    const QString name = p.name.value_or(QString()).trimmed();
    return name.isEmpty() ? QStringLiteral("Jogador #") + QString::number(p.jerseyNumber) : name;
}

// Own lines over the game's events (of one period when given).
QList<StatsLine> ownLines(const AppState &s, qint64 gameId, const QList<Player> &players,
                          std::optional<qint64> period) {
    // Events are tallied for every player of the game (or of `period`), but lines are made only
    // for `players`, in their order. A listed player without events gets all-zero counts from
    // value().
    QHash<qint64, StatsLineCounts> counts;
    for (const GameEvent &e : s.events) {
        if (e.gameId != gameId || (period && e.period != *period)) continue;
        count(counts[e.playerId], e.type);
    }
    QList<StatsLine> lines;
    for (const Player &p : players) {
        StatsLine line;
        line.playerId = p.id;
        line.name = capitalizeWords(p.nickname);
        line.jersey = p.jerseyNumber;
        line.counts = counts.value(p.id);
        lines.append(line);
    }
    return lines;
}

QList<StatsLine> opponentLines(const AppState &s, qint64 gameId, std::optional<qint64> period) {
    QHash<qint64, StatsLineCounts> counts;
    QSet<qint64> active;
    // Unlike own lines, an opponent line appears only for a player of this game with at least one
    // event in range, in s.opponentPlayers order.
    for (const OpponentEvent &e : s.opponentEvents) {
        if (e.gameId != gameId || (period && e.period != *period)) continue;
        count(counts[e.opponentPlayerId], e.type);
        active.insert(e.opponentPlayerId);
    }
    QList<StatsLine> lines;
    for (const OpponentPlayer &p : s.opponentPlayers) {
        if (p.gameId != gameId || !active.contains(p.id)) continue;
        StatsLine line;
        line.playerId = p.id;
        line.name = opponentLineName(p);
        line.jersey = p.jerseyNumber;
        line.counts = counts.value(p.id);
        line.isOpponent = true;
        lines.append(line);
    }
    return lines;
}

// The total is the sum of these lines' points and the divisor is their count, so the colour rules
// compare each player against the lines shown. Returns that total.
qint64 fillCells(QList<StatsLine> &lines, const QList<StatKey> &columns) {
    qint64 total = 0;
    for (const StatsLine &l : lines) total += l.counts.points;
    for (StatsLine &l : lines) l.cells = statsCells(l.counts, total, lines.size(), columns);
    return total;
}

// Sorts in descending order; stable_sort keeps ties in their incoming order. Run it after
// fillCells so each line's cells move with it.
void sortByPoints(QList<StatsLine> &lines) {
    std::stable_sort(lines.begin(), lines.end(), [](const StatsLine &a, const StatsLine &b) {
        return a.counts.points > b.counts.points;
    });
}

} // namespace

// E.g. quarterStats {ast, pts, tov} gives [pts, ast, tov] when wide, and [pts, ast] when narrow.
QList<StatKey> summaryColumns(const QList<StatKey> &quarterStats, bool narrow) {
    QList<StatKey> out;
    for (StatKey k : columnOrder()) {
        if (!quarterStats.contains(k)) continue;
        if (narrow && k != StatKey::pts && k != StatKey::fg2 && k != StatKey::ast &&
            k != StatKey::oreb)
            continue;
        out.append(k);
    }
    return out;
}

QString summaryColumnLabel(StatKey key) {
    switch (key) {
    case StatKey::pts:
        return QStringLiteral("PTS");
    case StatKey::fg2:
        return QStringLiteral("FG");
    case StatKey::ft:
        return QStringLiteral("LL");
    case StatKey::tsPercent:
        return QStringLiteral("TS%");
    case StatKey::efgPercent:
        return QStringLiteral("eFG%");
    case StatKey::ast:
        return QStringLiteral("AST");
    case StatKey::tov:
        return QStringLiteral("TOV");
    case StatKey::oreb:
        return QStringLiteral("REB");
    default:
        return statKeyName(key).toUpper();
    }
}

QList<StatsCell> statsCells(const StatsLineCounts &c, qint64 teamPoints, qint64 playerCount,
                            const QList<StatKey> &columns) {
    // fga and fgm count band, two- and three-point shots alike, and the fg2 column shows all of
    // them.
    const qint64 fga = c.bandMade + c.bandMiss + c.fg2Made + c.fg2Miss + c.fg3Made + c.fg3Miss;
    const qint64 fgm = c.bandMade + c.fg2Made + c.fg3Made;
    const qint64 fta = c.ftMade + c.ftMiss;
    // True shooting is points / (2 × (FGA + 0.44 × FTA)). E.g. 11 points on 8 attempts and 2 free
    // throws gives 11 / 17.76 ≈ 0.62, shown as "62%". With no attempts it is 0.
    const double tsDivisor = 2 * (fga + 0.44 * fta);
    const double ts = tsDivisor > 0 ? c.points / tsDivisor : 0;
    // Made threes weigh 1.5: 4 made, one of them a three, on 8 attempts gives 4.5 / 8 = 0.5625.
    const double efg = fga > 0 ? (fgm + 0.5 * c.fg3Made) / double(fga) : 0;
    const double fgShare = fga > 0 ? fgm / double(fga) : 0;
    const double ftShare = fta > 0 ? c.ftMade / double(fta) : 0;
    // With teamPoints 40 over 5 lines the average is 8, so a line is good above 9.6 and bad below
    // 4.
    const double average = playerCount >= 1 ? teamPoints / double(playerCount) : 0;
    const QString dash = QStringLiteral("—");

    QList<StatsCell> cells;
    for (StatKey k : columns) {
        StatsCell cell;
        switch (k) {
        case StatKey::pts:
            cell.text = QString::number(c.points);
            cell.weight = c.points >= 8 ? 700 : 500;
            if (c.points > 1.2 * average)
                cell.tone = CellTone::good;
            else if (teamPoints > 0 && c.points < 0.5 * average)
                cell.tone = CellTone::bad;
            break;
        case StatKey::fg2:
            cell.text =
                fga == 0 ? dash : QString::number(fgm) + QLatin1Char('/') + QString::number(fga);
            // Good needs attempts. A share of exactly 0 stays normal rather than bad, so 0/5 is
            // not coloured.
            if (fga > 0 && fgShare >= 0.45)
                cell.tone = CellTone::good;
            else if (fgShare > 0 && fgShare < 0.35)
                cell.tone = CellTone::bad;
            break;
        case StatKey::ft:
            cell.text = fta == 0
                            ? dash
                            : QString::number(c.ftMade) + QLatin1Char('/') + QString::number(fta);
            // Good is 75% or more and bad is under 60%; a line with no makes stays neutral, as for
            // field goals.
            if (fta > 0 && ftShare >= 0.75)
                cell.tone = CellTone::good;
            else if (ftShare > 0 && ftShare < 0.6)
                cell.tone = CellTone::bad;
            break;
        case StatKey::tsPercent:
            // The value shows with any attempt, free throws included, but it is coloured only with
            // field goal attempts: good at 55% or more, bad under 45%.
            cell.text = fga == 0 && fta == 0 ? dash : percent(ts);
            if (fga > 0 && ts >= 0.55)
                cell.tone = CellTone::good;
            else if (fga > 0 && ts > 0 && ts < 0.45)
                cell.tone = CellTone::bad;
            break;
        case StatKey::efgPercent:
            cell.text = fga == 0 ? dash : percent(efg);
            if (fga > 0 && efg >= 0.5)
                cell.tone = CellTone::good;
            else if (efg > 0 && efg < 0.4)
                cell.tone = CellTone::bad;
            break;
        case StatKey::ast:
            cell.text = QString::number(c.assist);
            if (c.assist >= 2) cell.tone = CellTone::good;
            break;
        case StatKey::tov:
            cell.text = QString::number(c.turnover);
            if (c.turnover >= 2) cell.tone = CellTone::bad;
            break;
        case StatKey::oreb:
            // The REB column shows offensive plus defensive rebounds under the oreb key; 3 or more
            // is good.
            cell.text = QString::number(c.oreb + c.dreb);
            if (c.oreb + c.dreb >= 3) cell.tone = CellTone::good;
            break;
        // Keys without a rule still get a dash cell, so there is exactly one cell per column.
        default:
            cell.text = dash;
            break;
        }
        cells.append(cell);
    }
    return cells;
}

bool opponentScouted(const AppState &s, qint64 gameId) {
    return s.gameOpponentStatsEnabled.value(gameId, false);
}

qint64 ourPointsInPeriod(const AppState &s, qint64 gameId, qint64 period) {
    qint64 points = 0;
    for (const GameEvent &e : s.events)
        if (e.gameId == gameId && e.period == period) points += eventTypePoints(e.type);
    return points;
}

qint64 opponentPointsInPeriod(const AppState &s, qint64 gameId, qint64 period) {
    // When the opponent is not scouted, this returns the typed score of that period, or 0 when
    // nothing was typed for the game or the period.
    if (!opponentScouted(s, gameId)) {
        const PeriodMap *typed = s.opponentManualQuarterScores.find(gameId);
        return typed ? typed->value(period, 0) : 0;
    }
    qint64 points = 0;
    for (const OpponentEvent &e : s.opponentEvents)
        if (e.gameId == gameId && e.period == period) points += eventTypePoints(e.type);
    return points;
}

// An unknown game gives an empty list. Without five starters it gives the whole roster. Otherwise
// it gives the starters plus everyone who came in during any period.
QList<Player> playersForGameSummary(const AppState &s, qint64 gameId) {
    const std::optional<Game> game = findGame(s, gameId);
    if (!game) return {};
    const std::optional<QList<qint64>> starters = startersOf(s, gameId);
    if (!starters) return roster(s, game->teamId);
    QSet<qint64> ids(starters->cbegin(), starters->cend());
    for (const Substitution &sub : s.substitutions)
        if (sub.gameId == gameId) ids.insert(sub.playerInId);
    return listPlayers(s, game->teamId, *starters, ids);
}

QList<Player> playersForPeriod(const AppState &s, qint64 gameId, qint64 period) {
    const std::optional<Game> game = findGame(s, gameId);
    if (!game) return {};
    const std::optional<QList<qint64>> starters = startersOf(s, gameId);
    if (!starters) return roster(s, game->teamId);
    QList<qint64> lineup = *starters;
    // Replays the substitutions of every earlier period to find who was on court when `period`
    // began. Within a period they apply in stored order, and one whose outgoing player is not in
    // the lineup is skipped.
    for (qint64 q = 1; q < period; ++q)
        for (const Substitution &sub : s.substitutions) {
            if (sub.gameId != gameId || sub.period != q) continue;
            const qsizetype slot = lineup.indexOf(sub.playerOutId);
            if (slot >= 0) lineup[slot] = sub.playerInId;
        }
    QSet<qint64> ids(lineup.cbegin(), lineup.cend());
    for (const Substitution &sub : s.substitutions)
        if (sub.gameId == gameId && sub.period == period) ids.insert(sub.playerInId);
    return listPlayers(s, game->teamId, lineup, ids);
}

std::optional<GameSummaryModel> buildGameSummary(const AppState &s, qint64 gameId,
                                                 const QList<StatKey> &quarterStats) {
    const std::optional<Game> game = findGame(s, gameId);
    if (!game) return std::nullopt;
    GameSummaryModel m;
    m.finished = game->isFinished();
    m.columns = summaryColumns(quarterStats, true);
    // The game's own current period is used, or the global one when none is stored; points are
    // summed over periods 1 through it.
    const qint64 period = s.gameCurrentPeriod.value(gameId, s.currentPeriod);
    qint64 ourTotal = 0, theirTotal = 0;
    for (qint64 p = 1; p <= period; ++p) {
        ourTotal += ourPointsInPeriod(s, gameId, p);
        theirTotal += opponentPointsInPeriod(s, gameId, p);
    }
    const QString teamName = teamNameOf(s, game->teamId).toUpper();
    m.title = m.finished ? QStringLiteral("Resumo do jogo") : QStringLiteral("Resumo até agora");
    // Reads like "TEAM 45 × 38 OPP": the two names as name segments and the score as plain text
    // between them.
    m.subtitle = NamedText::ofName(teamName)
                     .with(QLatin1Char(' ') + QString::number(ourTotal) + QStringLiteral(" × ") +
                           QString::number(theirTotal) + QLatin1Char(' '))
                     .withName(game->opponent.toUpper());

    m.ours.title = NamedText::ofName(teamName).with(QStringLiteral(" · Jogo inteiro"));
    m.ours.lines = ownLines(s, gameId, playersForGameSummary(s, gameId), std::nullopt);
    // Cells are filled before sorting, so every line is measured against the same total and count.
    m.ours.total = fillCells(m.ours.lines, m.columns);
    sortByPoints(m.ours.lines);
    // The opponent section exists only for a scouted opponent; otherwise it stays nullopt.
    if (opponentScouted(s, gameId)) {
        StatsSection theirs;
        theirs.isOpponent = true;
        theirs.title =
            NamedText::ofName(game->opponent.toUpper()).with(QStringLiteral(" · Jogo inteiro"));
        theirs.lines = opponentLines(s, gameId, std::nullopt);
        theirs.total = fillCells(theirs.lines, m.columns);
        sortByPoints(theirs.lines);
        m.opponent = theirs;
    }
    return m;
}

std::optional<SavedPeriodCardModel> buildSavedPeriodCard(const AppState &s, qint64 gameId,
                                                         qint64 period, bool wide,
                                                         const QList<StatKey> &quarterStats) {
    const std::optional<Game> game = findGame(s, gameId);
    if (!game) return std::nullopt;
    SavedPeriodCardModel m;
    m.period = period;
    m.title = periodHeading(period);
    // The card's score comes from the period's points, not from the lines; the total returned by
    // fillCells below is not kept.
    m.ourPoints = ourPointsInPeriod(s, gameId, period);
    m.opponentPoints = opponentPointsInPeriod(s, gameId, period);
    m.columns = summaryColumns(quarterStats, !wide);
    m.teamName = teamNameOf(s, game->teamId).toUpper();
    m.opponentName = game->opponent.toUpper();
    m.opponentEnabled = opponentScouted(s, gameId);

    const QList<Player> players = playersForPeriod(s, gameId, period);
    m.ours = ownLines(s, gameId, players, period);
    QSet<qint64> listed;
    for (const Player &p : players) listed.insert(p.id);
    // Each own line gets at most one label, from the first substitution this period in which that
    // player went out. The label is "↔ " plus the incoming player's name, set only when that
    // player is among the period's players.
    for (StatsLine &line : m.ours) {
        for (const Substitution &sub : s.substitutions) {
            if (sub.gameId != gameId || sub.period != period || sub.playerOutId != line.playerId)
                continue;
            if (listed.contains(sub.playerInId))
                for (const Player &p : players)
                    if (p.id == sub.playerInId)
                        line.substitutionLabel = QStringLiteral("↔ ") + capitalizeWords(p.nickname);
            break;
        }
    }
    fillCells(m.ours, m.columns);
    if (m.opponentEnabled) {
        m.theirs = opponentLines(s, gameId, period);
        fillCells(m.theirs, m.columns);
    }
    return m;
}

// For example, inner 540 with three columns gives unit 10, name 240 and 100 per column. With least
// [60, 80, 100] the spare is 60; nameNeed 270 takes 30, split by each column's spare: 80, 90, 100,
// with name 270. The widths still sum to 540.
StatsColumnWidths statsColumnWidths(double inner, double nameNeed, const QList<double> &least) {
    const double unit = std::max(0.0, inner) / (24 + 10.0 * least.size());
    StatsColumnWidths widths;
    widths.name = 24 * unit;
    double spare = 0;
    for (const double l : least) spare += std::max(0.0, 10 * unit - l);
    // take is 0 when the name already fits, and never more than the columns hold beyond their
    // least widths.
    const double take = std::clamp(nameNeed - widths.name, 0.0, spare);
    for (const double l : least) {
        const double own = std::max(0.0, 10 * unit - l);
        // With no spare, every column keeps its equal share.
        widths.columns.append(10 * unit - (spare > 0 ? own * take / spare : 0));
    }
    widths.name += take;
    return widths;
}

} // namespace tessaly::scout
