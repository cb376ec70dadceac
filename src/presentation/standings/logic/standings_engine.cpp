#include "presentation/standings/logic/standings_engine.h"

#include "domain/saturating.h"
#include "domain/text.h"

#include <QDate>

#include <algorithm>
#include <functional>
#include <limits>

namespace tessaly {
namespace {

QChar foldedLetter(QChar c) {
    switch (c.unicode()) {
    case u'á':
    case u'à':
    case u'â':
    case u'ã':
    case u'ä':
    case u'å':
        return u'a';
    case u'é':
    case u'è':
    case u'ê':
    case u'ë':
        return u'e';
    case u'í':
    case u'ì':
    case u'î':
    case u'ï':
        return u'i';
    case u'ó':
    case u'ò':
    case u'ô':
    case u'õ':
    case u'ö':
        return u'o';
    case u'ú':
    case u'ù':
    case u'û':
    case u'ü':
        return u'u';
    case u'ç':
        return u'c';
    case u'ñ':
        return u'n';
    case u'ý':
    case u'ÿ':
        return u'y';
    default:
        return c;
    }
}

DateTime epochLocal() { return DateTime::fromMicrosSinceEpoch(0, false); }

QDate calendarDay(const DateTime &d) { return d.toQDateTime().date(); }

// Each conversion to a local day asks the system for the time zone again, so a table turns
// each game's date and each bound into a day number once.
qint64 localDayNumber(const DateTime &d) { return calendarDay(d).toJulianDay(); }

QList<qint64> localDaysOf(const QList<const Game *> &games) {
    QList<qint64> days;
    days.reserve(games.size());
    for (const Game *g : games) days.append(localDayNumber(g->date));
    return days;
}

enum class Outcome { win, loss, draw, walkoverWin, walkoverLoss };

struct Side {
    QString key;
    QString opponentKey;
    QString name;
    DateTime date;
    qint64 pointsFor = 0;
    qint64 pointsAgainst = 0;
    Outcome outcome = Outcome::draw;

    // A draw earns the point of a played loss; only a walkover loss earns nothing.
    qint64 tablePoints() const {
        switch (outcome) {
        case Outcome::win:
        case Outcome::walkoverWin:
            return 2;
        case Outcome::loss:
        case Outcome::draw:
            return 1;
        case Outcome::walkoverLoss:
            return 0;
        }
        return 0;
    }
};

struct RowAcc {
    StandingsRow row;
    QList<DatedText> spellings;

    void add(const Side &s) {
        ++row.played;
        row.pointsFor = saturatingAdd(row.pointsFor, s.pointsFor);
        row.pointsAgainst = saturatingAdd(row.pointsAgainst, s.pointsAgainst);
        row.points += s.tablePoints();
        switch (s.outcome) {
        case Outcome::win:
            ++row.wins;
            break;
        case Outcome::loss:
            ++row.losses;
            break;
        case Outcome::draw:
            ++row.draws;
            break;
        case Outcome::walkoverWin:
            ++row.wins;
            ++row.woWins;
            break;
        case Outcome::walkoverLoss:
            ++row.losses;
            ++row.woLosses;
            break;
        }
        spellings.append({s.date, s.name});
    }
};

std::pair<Outcome, Outcome> outcomesFor(const Game &g) {
    if (g.isDoubleWalkover()) return {Outcome::walkoverLoss, Outcome::walkoverLoss};
    if (g.isWalkoverWin()) return {Outcome::walkoverWin, Outcome::walkoverLoss};
    if (g.isWalkoverLoss()) return {Outcome::walkoverLoss, Outcome::walkoverWin};
    if (*g.ourScore > *g.opponentScore) return {Outcome::win, Outcome::loss};
    if (*g.ourScore < *g.opponentScore) return {Outcome::loss, Outcome::win};
    return {Outcome::draw, Outcome::draw};
}

// Negative when a ranks above b.
int compareRows(const StandingsRow &a, const StandingsRow &b) {
    if (a.points != b.points) return a.points > b.points ? -1 : 1;
    const qint64 da = a.difference(), db = b.difference();
    if (da != db) return da > db ? -1 : 1;
    if (a.pointsFor != b.pointsFor) return a.pointsFor > b.pointsFor ? -1 : 1;
    if (a.woLosses != b.woLosses) return a.woLosses < b.woLosses ? -1 : 1;
    if (a.name != b.name) return a.name < b.name ? -1 : 1;
    return 0;
}

QList<StandingsRow> sortByHeadToHead(const QList<StandingsRow> &run, const QList<Side> &sides) {
    struct Mini {
        qint64 points = 0, difference = 0, pointsFor = 0, games = 0;
    };
    QHash<QString, Mini> mini;
    for (const StandingsRow &r : run) mini.insert(r.key, Mini{});
    for (const Side &s : sides) {
        const auto it = mini.find(s.key);
        if (it == mini.end() || !mini.contains(s.opponentKey)) continue;
        it->points += s.tablePoints();
        it->difference = saturatingAdd(it->difference, saturatingSub(s.pointsFor, s.pointsAgainst));
        it->pointsFor = saturatingAdd(it->pointsFor, s.pointsFor);
        ++it->games;
    }
    for (const Mini &m : mini)
        if (m.games == 0) return run;
    QList<StandingsRow> sorted = run;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [&](const StandingsRow &a, const StandingsRow &b) {
                         const Mini &ma = mini[a.key];
                         const Mini &mb = mini[b.key];
                         if (ma.points != mb.points) return ma.points > mb.points;
                         if (ma.difference != mb.difference) return ma.difference > mb.difference;
                         if (ma.pointsFor != mb.pointsFor) return ma.pointsFor > mb.pointsFor;
                         return compareRows(a, b) < 0;
                     });
    return sorted;
}

QList<StandingsRow> applyHeadToHead(const QList<StandingsRow> &rows, const QList<Side> &sides) {
    QList<StandingsRow> out;
    for (qsizetype i = 0; i < rows.size();) {
        qsizetype end = i + 1;
        while (end < rows.size() && rows[end].points == rows[i].points) ++end;
        const QList<StandingsRow> run = rows.mid(i, end - i);
        out += run.size() > 1 ? sortByHeadToHead(run, sides) : run;
        i = end;
    }
    return out;
}

CompetitionOption competitionOption(const QString &key, const QList<const Game *> &games) {
    CompetitionOption option{key, QString(), epochLocal(), epochLocal()};
    if (key.isEmpty()) {
        option.label = QStringLiteral("Sem campeonato");
    } else {
        QList<DatedText> pairs;
        pairs.reserve(games.size());
        for (const Game *g : games) pairs.append({g->date, g->competition.value_or(QString())});
        option.label = mostUsedSpelling(pairs);
        if (option.label.isEmpty()) option.label = key;
    }
    bool first = true;
    for (const Game *g : games) {
        if (first || g->date.microsSinceEpoch() < option.firstDate.microsSinceEpoch())
            option.firstDate = g->date;
        if (first || g->date.microsSinceEpoch() > option.lastDate.microsSinceEpoch())
            option.lastDate = g->date;
        first = false;
    }
    return option;
}

qint64 leaderValue(const PlayerGameStats &l, LeaderStat stat) {
    switch (stat) {
    case LeaderStat::pts:
        return l.points();
    case LeaderStat::reb:
        return saturatingAdd(l.oreb, l.dreb);
    case LeaderStat::ast:
        return l.ast;
    case LeaderStat::stl:
        return l.steal;
    case LeaderStat::blk:
        return l.blkOrBadRebound;
    case LeaderStat::fg3:
        return l.fg3Made;
    }
    return 0;
}

constexpr qsizetype kLeaderListCap = 500;

// `lines` are the lines of the given games, in stored order.
void buildLeaders(StandingsData &out, const QList<Player> &players,
                  const QList<const PlayerGameStats *> &lines, const QList<const Game *> &games,
                  const QHash<qint64, const Team *> &teamsById) {
    QSet<qint64> leaderGames;
    for (const Game *g : games)
        if (!g->woOurPlayers && !g->woOpponentPlayers) leaderGames.insert(g->id);
    QHash<qint64, const Player *> playersById;
    for (const Player &p : players) playersById.insert(p.id, &p);

    struct Totals {
        const Player *player = nullptr;
        QSet<qint64> games;
        std::array<qint64, kLeaderStatCount> values{};
    };
    QList<Totals> totals;
    QHash<qint64, int> indexOf;
    for (const PlayerGameStats *l : lines) {
        if (!l->didPlay || !leaderGames.contains(l->gameId)) continue;
        const Player *p = playersById.value(l->playerId);
        if (!p || p->nickname.trimmed().isEmpty()) continue;
        auto it = indexOf.constFind(p->id);
        if (it == indexOf.constEnd()) {
            it = indexOf.insert(p->id, int(totals.size()));
            totals.append(Totals{p, {}, {}});
        }
        Totals &t = totals[*it];
        t.games.insert(l->gameId);
        for (LeaderStat s : allLeaderStats())
            t.values[size_t(s)] = saturatingAdd(t.values[size_t(s)], leaderValue(*l, s));
    }

    // Each player's entry is written once; the lists below copy it with their own value.
    QList<StandingsLeader> entries;
    entries.reserve(totals.size());
    for (const Totals &t : totals) {
        const Team *team = teamsById.value(t.player->teamId);
        entries.append(StandingsLeader{t.player->id, capitalizeWords(t.player->nickname),
                                       team ? std::optional<qint64>(team->id) : std::nullopt,
                                       team ? team->name.toUpper() : QString(), 0,
                                       qint64(t.games.size())});
    }
    const auto leaderOf = [&](const Totals &t, qint64 value) {
        StandingsLeader leader = entries.at(&t - totals.constData());
        leader.value = value;
        return leader;
    };
    for (LeaderStat s : allLeaderStats()) {
        QList<StandingsLeader> list;
        for (const Totals &t : totals)
            if (t.values[size_t(s)] >= 1) list.append(leaderOf(t, t.values[size_t(s)]));
        const auto average = [](const StandingsLeader &l) {
            return l.games == 0 ? 0.0 : double(l.value) / double(l.games);
        };
        std::stable_sort(list.begin(), list.end(),
                         [&](const StandingsLeader &a, const StandingsLeader &b) {
                             if (a.value != b.value) return a.value > b.value;
                             const double aa = average(a), ab = average(b);
                             if (aa != ab) return aa > ab;
                             return a.name < b.name;
                         });
        if (list.size() > kLeaderListCap) list.resize(kLeaderListCap);
        out.leaders[size_t(s)] = list;
    }
    // The players table reads every category from these totals: the leader lists stop at 500
    // players, and a player beyond that must not read as 0.
    QList<std::pair<StandingsLeader, std::array<qint64, kLeaderStatCount>>> everyone;
    everyone.reserve(totals.size());
    for (const Totals &t : totals)
        everyone.append({leaderOf(t, t.values[size_t(LeaderStat::pts)]), t.values});
    std::stable_sort(everyone.begin(), everyone.end(),
                     [](const auto &a, const auto &b) { return a.first.name < b.first.name; });
    out.allPlayers.reserve(everyone.size());
    out.allPlayerTotals.reserve(everyone.size());
    for (const auto &[leader, values] : everyone) {
        out.allPlayers.append(leader);
        out.allPlayerTotals.append(values);
    }
}

// The table over the finished games of one competition (any date, sorted by id), each with
// its local day number at the same place in `localDays`.
StandingsData
standingsOf(const QList<const Game *> &competitionGames, const QList<qint64> &localDays,
            const QSet<qint64> &owningTeamIds, const QList<Player> &players,
            const QList<Team> &teams, const QString &competitionKey,
            const std::optional<DateTime> &from, const std::optional<DateTime> &to,
            const std::function<QList<const PlayerGameStats *>(const QSet<qint64> &)> &linesOf) {
    StandingsData out;
    QHash<qint64, const Team *> teamsById;
    QHash<qint64, QString> teamKeys;
    QHash<QString, qint64> teamIdByKey;
    for (const Team &t : teams) {
        if (teamsById.contains(t.id)) continue;
        teamsById.insert(t.id, &t);
        const QString key = standingsKey(t.name);
        teamKeys.insert(t.id, key);
        if (key.isEmpty()) continue;
        const auto it = teamIdByKey.constFind(key);
        if (it == teamIdByKey.constEnd() || t.id < *it) teamIdByKey.insert(key, t.id);
    }
    QSet<QString> ownKeys;
    for (qint64 id : owningTeamIds)
        if (teamsById.contains(id)) ownKeys.insert(teamKeys.value(id));

    const qint64 fromDay = from ? localDayNumber(*from) : std::numeric_limits<qint64>::min();
    const qint64 toDay = to ? localDayNumber(*to) : std::numeric_limits<qint64>::max();
    QList<const Game *> selected;
    QList<qint64> selectedDays;
    for (qsizetype i = 0; i < competitionGames.size(); ++i) {
        const qint64 day = localDays.at(i);
        if (day >= fromDay && day <= toDay) {
            selected.append(competitionGames.at(i));
            selectedDays.append(day);
        }
    }

    QList<RowAcc> accs;
    QHash<QString, int> accIndex;
    QList<Side> sides;
    QSet<QString> mirrors;
    const auto addSide = [&](const Side &s) {
        auto it = accIndex.constFind(s.key);
        if (it == accIndex.constEnd()) {
            it = accIndex.insert(s.key, int(accs.size()));
            accs.append(RowAcc{});
            accs.last().row.key = s.key;
        }
        accs[*it].add(s);
        sides.append(s);
    };
    for (qsizetype i = 0; i < selected.size(); ++i) {
        const Game *g = selected.at(i);
        const Team *owner = teamsById.value(g->teamId);
        const QString ownKey = owner ? teamKeys.value(owner->id) : QString();
        const QString otherKey = standingsKey(g->opponent);
        if (ownKey.isEmpty() || otherKey.isEmpty() || ownKey == otherKey || !g->ourScore ||
            !g->opponentScore) {
            ++out.skippedGames;
            continue;
        }
        const QString day = QString::number(selectedDays.at(i));
        const QString our = QString::number(*g->ourScore);
        const QString their = QString::number(*g->opponentScore);
        const QString text = day + u'|' + ownKey + u'|' + otherKey + u'|' + our + u'|' + their;
        if (mirrors.contains(text)) {
            ++out.duplicateGames;
            continue;
        }
        mirrors.insert(day + u'|' + otherKey + u'|' + ownKey + u'|' + their + u'|' + our);
        ++out.countedGames;
        const auto [ownOutcome, otherOutcome] = outcomesFor(*g);
        addSide(Side{ownKey, otherKey, owner->name, g->date, *g->ourScore, *g->opponentScore,
                     ownOutcome});
        addSide(Side{otherKey, ownKey, g->opponent, g->date, *g->opponentScore, *g->ourScore,
                     otherOutcome});
    }

    QList<StandingsRow> rows;
    for (const RowAcc &acc : accs) {
        StandingsRow row = acc.row;
        const auto id = teamIdByKey.constFind(row.key);
        if (id != teamIdByKey.constEnd()) {
            row.teamId = *id;
            row.name = teamsById.value(*id)->name.toUpper();
        } else {
            const QString spelling = mostUsedSpelling(acc.spellings);
            row.name = (spelling.isEmpty() ? row.key : spelling).toUpper();
        }
        row.isOwn = ownKeys.contains(row.key);
        rows.append(row);
    }
    std::stable_sort(rows.begin(), rows.end(), [](const StandingsRow &a, const StandingsRow &b) {
        return compareRows(a, b) < 0;
    });
    out.rows = applyHeadToHead(rows, sides);

    out.competition = competitionOption(competitionKey, competitionGames);

    QSet<qint64> selectedIds;
    for (const Game *g : selected) selectedIds.insert(g->id);
    buildLeaders(out, players, linesOf(selectedIds), selected, teamsById);
    return out;
}

struct GameGroups {
    QHash<QString, QList<const Game *>> finishedByKey; // each sorted by id
    QList<QString> order;
    QSet<qint64> owningTeamIds;
};

GameGroups groupGames(const QList<Game> &games) {
    GameGroups groups;
    // Many games share a competition spelling: fold each spelling once.
    QHash<QString, QString> keyOfSpelling;
    for (const Game &g : games) {
        groups.owningTeamIds.insert(g.teamId);
        if (!g.isFinished()) continue;
        const QString spelling = g.competition.value_or(QString());
        auto k = keyOfSpelling.constFind(spelling);
        if (k == keyOfSpelling.constEnd())
            k = keyOfSpelling.insert(spelling, standingsKey(spelling));
        auto it = groups.finishedByKey.find(*k);
        if (it == groups.finishedByKey.end()) {
            groups.order.append(*k);
            it = groups.finishedByKey.insert(*k, {});
        }
        it->append(&g);
    }
    for (auto &list : groups.finishedByKey)
        std::stable_sort(list.begin(), list.end(),
                         [](const Game *a, const Game *b) { return a->id < b->id; });
    return groups;
}

QList<CompetitionOption> competitionsOf(const GameGroups &groups) {
    QList<CompetitionOption> options;
    for (const QString &key : groups.order)
        options.append(competitionOption(key, groups.finishedByKey.value(key)));
    std::stable_sort(options.begin(), options.end(),
                     [](const CompetitionOption &a, const CompetitionOption &b) {
                         const qint64 la = a.lastDate.microsSinceEpoch();
                         const qint64 lb = b.lastDate.microsSinceEpoch();
                         if (la != lb) return la > lb;
                         return a.label < b.label;
                     });
    return options;
}

template <typename T>
bool sameList(const QList<T> &a, const QList<T> &b) {
    return a.isSharedWith(b) && a.constData() == b.constData() && a.size() == b.size();
}

} // namespace

QString standingsKey(const QString &name) {
    const QString lower = name.trimmed().toLower();
    QString key;
    key.reserve(lower.size());
    bool pendingSpace = false;
    for (QChar c : lower) {
        const char16_t u = c.unicode();
        if (u >= 0x0300 && u <= 0x036F) continue;
        if (u == u'.' || u == u'\'' || u == 0x2019) continue;
        if (u == u'-' || u == u'/' || u == u'_' || c.isSpace()) {
            pendingSpace = true;
            continue;
        }
        if (pendingSpace && !key.isEmpty()) key.append(u' ');
        pendingSpace = false;
        key.append(foldedLetter(c));
    }
    return key;
}

bool standingsInDateRange(const DateTime &date, const std::optional<DateTime> &from,
                          const std::optional<DateTime> &to) {
    const qint64 day = localDayNumber(date);
    if (from && day < localDayNumber(*from)) return false;
    if (to && day > localDayNumber(*to)) return false;
    return true;
}

const std::array<LeaderStat, kLeaderStatCount> &allLeaderStats() {
    static const std::array<LeaderStat, kLeaderStatCount> all = {LeaderStat::pts, LeaderStat::reb,
                                                                 LeaderStat::ast, LeaderStat::stl,
                                                                 LeaderStat::blk, LeaderStat::fg3};
    return all;
}

bool StandingsData::hasDraws() const {
    return std::any_of(rows.begin(), rows.end(), [](const StandingsRow &r) { return r.draws > 0; });
}

bool StandingsData::hasWalkovers() const {
    return std::any_of(rows.begin(), rows.end(),
                       [](const StandingsRow &r) { return r.woWins >= 1 || r.woLosses >= 1; });
}

QString mostUsedSpelling(const QList<DatedText> &pairs) {
    struct Tally {
        int count = 0;
        qint64 latest = 0;
    };
    QHash<QString, Tally> tallies;
    QStringList order;
    for (const DatedText &p : pairs) {
        const QString text = p.text.trimmed();
        if (text.isEmpty()) continue;
        auto it = tallies.find(text);
        if (it == tallies.end()) {
            order.append(text);
            it = tallies.insert(text, Tally{0, p.date.microsSinceEpoch()});
        }
        ++it->count;
        it->latest = std::max(it->latest, p.date.microsSinceEpoch());
    }
    QString best;
    Tally bestTally;
    for (const QString &text : order) {
        const Tally &t = tallies[text];
        if (best.isEmpty() || t.count > bestTally.count ||
            (t.count == bestTally.count && t.latest > bestTally.latest)) {
            best = text;
            bestTally = t;
        }
    }
    return best;
}

QList<CompetitionOption> listCompetitions(const QList<Game> &games) {
    return competitionsOf(groupGames(games));
}

StandingsData buildStandings(const QList<Game> &games, const QList<Player> &players,
                             const QList<PlayerGameStats> &stats, const QList<Team> &teams,
                             const QString &competitionKey, const std::optional<DateTime> &from,
                             const std::optional<DateTime> &to) {
    const GameGroups groups = groupGames(games);
    const QList<const Game *> competitionGames = groups.finishedByKey.value(competitionKey);
    return standingsOf(competitionGames, localDaysOf(competitionGames), groups.owningTeamIds,
                       players, teams, competitionKey, from, to, [&](const QSet<qint64> &ids) {
                           QList<const PlayerGameStats *> lines;
                           for (const PlayerGameStats &l : stats)
                               if (ids.contains(l.gameId)) lines.append(&l);
                           return lines;
                       });
}

void StandingsCache::indexGames(const QList<Game> &games) {
    if (m_gamesIndexed && sameList(m_games, games)) return;
    m_games = games;
    const GameGroups groups = groupGames(m_games);
    m_finishedByCompetition.clear();
    for (auto it = groups.finishedByKey.cbegin(); it != groups.finishedByKey.cend(); ++it) {
        QList<int> indexes;
        indexes.reserve(it->size());
        for (const Game *g : *it) indexes.append(int(g - m_games.constData()));
        m_finishedByCompetition.insert(it.key(), indexes);
    }
    m_competitionOrder = groups.order;
    m_owningTeamIds = groups.owningTeamIds;
    m_competitions.reset();
    m_localDays.clear();
    m_lastRequest.reset();
    m_gamesIndexed = true;
}

void StandingsCache::indexStats(const QList<PlayerGameStats> &stats) {
    if (m_statsIndexed && sameList(m_stats, stats)) return;
    m_stats = stats;
    m_linesByGame.clear();
    for (int i = 0; i < m_stats.size(); ++i) m_linesByGame[m_stats.at(i).gameId].append(i);
    m_lastRequest.reset();
    m_statsIndexed = true;
}

const QList<CompetitionOption> &StandingsCache::competitions(const QList<Game> &games) {
    indexGames(games);
    if (!m_competitions) {
        GameGroups groups;
        groups.order = m_competitionOrder;
        for (auto it = m_finishedByCompetition.cbegin(); it != m_finishedByCompetition.cend();
             ++it) {
            QList<const Game *> list;
            for (int i : *it) list.append(&m_games.constData()[i]);
            groups.finishedByKey.insert(it.key(), list);
        }
        m_competitions = competitionsOf(groups);
    }
    return *m_competitions;
}

const StandingsData &
StandingsCache::standings(const QList<Game> &games, const QList<Player> &players,
                          const QList<PlayerGameStats> &stats, const QList<Team> &teams,
                          const QString &competitionKey, const std::optional<DateTime> &from,
                          const std::optional<DateTime> &to) {
    indexGames(games);
    indexStats(stats);
    if (m_lastRequest && sameList(m_lastRequest->players, players) &&
        sameList(m_lastRequest->teams, teams) && m_lastRequest->key == competitionKey &&
        m_lastRequest->from == from && m_lastRequest->to == to)
        return m_last;

    QList<const Game *> competitionGames;
    for (int i : m_finishedByCompetition.value(competitionKey))
        competitionGames.append(&m_games.constData()[i]);
    auto days = m_localDays.constFind(competitionKey);
    if (days == m_localDays.constEnd())
        days = m_localDays.insert(competitionKey, localDaysOf(competitionGames));
    m_last = standingsOf(competitionGames, *days, m_owningTeamIds, players, teams, competitionKey,
                         from, to, [&](const QSet<qint64> &ids) {
                             QList<int> indexes;
                             for (qint64 id : ids) indexes += m_linesByGame.value(id);
                             std::sort(indexes.begin(), indexes.end());
                             QList<const PlayerGameStats *> lines;
                             lines.reserve(indexes.size());
                             for (int i : indexes) lines.append(&m_stats.constData()[i]);
                             return lines;
                         });
    m_lastRequest = Request{players, teams, competitionKey, from, to};
    return m_last;
}

} // namespace tessaly
