/*
 * Computes a competition's standings table and player leader lists from the stored games, players,
 * statistics lines and teams. Finished games are grouped by folded competition name. For the
 * chosen group, StandingsCache prepares in stages: the games' local days and opponent name
 * numbers, the teams joined to those numbers, and the statistics lines sorted by game. It then
 * fills one reused StandingsData with the table and the leaders. Each stage is kept while its
 * inputs compare equal under sameList, and the index methods drop only the stages that depend on a
 * changed list.
 */
#include "presentation/standings/logic/standings_engine.h"

#include "core/app_state/state_versions.h"
#include "domain/saturating.h"
#include "domain/text.h"

#include <QDate>

#include <algorithm>
#include <functional>
#include <limits>
#include <numeric>
#include <vector>

namespace tessaly {
namespace {

// Maps precomposed lower-case accented Latin letters to their base letter. standingsKey lowercases
// before calling it, so no upper-case cases are needed. Any other character passes unchanged.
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

// Placeholder dates for a competition option. competitionOption overwrites both with its first
// game, so they stay at the epoch only when there are no games.
DateTime epochLocal() { return DateTime::fromMicrosSinceEpoch(0, false); }

// The date in local time. A game's time of day plays no part in period filters.
QDate calendarDay(const DateTime &d) { return d.toQDateTime().date(); }

// Each conversion to a local day asks the system for the time zone again, so a table turns
// each game's date and each bound into a day number once.
qint64 localDayNumber(const DateTime &d) { return calendarDay(d).toJulianDay(); }

// The result of one game for one side. A walkover result still counts in the plain win and loss
// columns.
enum class Outcome { win, loss, draw, walkoverWin, walkoverLoss };

// A draw earns the point of a played loss; only a walkover loss earns nothing.
qint64 tablePointsOf(Outcome outcome) {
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
    // Reached only for a value outside the enumerators; it keeps every path returning.
    return 0;
}

// One team's side of a counted game, its names as numbers of the table's folded names.
struct Side {
    // Index into the Names keys for this side's team. opponentKey is the other side's index in the
    // same list.
    int key = 0;
    int opponentKey = 0;
    qint64 pointsFor = 0;
    qint64 pointsAgainst = 0;
    Outcome outcome = Outcome::draw;
};

// How often a row's name was written one way, for the rows that are no team of ours.
struct SpellingTally {
    // Index into Competition::spellings. latest is the newest game date using that spelling, in
    // microseconds since the epoch.
    int spelling = 0;
    int count = 0;
    qint64 latest = 0;
};

// Accumulates one table row from the sides added to it, plus the tally of how its opponent name
// was written.
struct RowAcc {
    StandingsRow row;
    QList<SpellingTally> spellings; // in order of first use

    void add(const Side &s) {
        // Every counted game adds to played, walkovers included. A walkover also counts as a plain
        // win or loss, so woWins and woLosses are subsets of wins and losses. Example: a played
        // 80-70 win adds 1 game, 80 for, 70 against, 2 points and 1 win.
        ++row.played;
        row.pointsFor = saturatingAdd(row.pointsFor, s.pointsFor);
        row.pointsAgainst = saturatingAdd(row.pointsAgainst, s.pointsAgainst);
        row.points += tablePointsOf(s.outcome);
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
    }
    void spelledAs(int spelling, const DateTime &date) {
        // A blank spelling (-1) is never tallied, so a row whose games all had blank names ends
        // with no spelling.
        if (spelling < 0) return;
        const qint64 at = date.microsSinceEpoch();
        for (SpellingTally &t : spellings)
            if (t.spelling == spelling) {
                ++t.count;
                t.latest = std::max(t.latest, at);
                return;
            }
        spellings.append({spelling, 1, at});
    }
    // The most used spelling, then the most recently used; as mostUsedSpelling.
    int bestSpelling() const {
        // The strict comparisons keep the first-used spelling on an exact tie of count and date.
        // No tallies gives -1, and the caller then falls back to the folded key.
        const SpellingTally *best = nullptr;
        for (const SpellingTally &t : spellings)
            if (!best || t.count > best->count ||
                (t.count == best->count && t.latest > best->latest))
                best = &t;
        return best ? best->spelling : -1;
    }
};

// The pair is (our side, opponent's side). A double walkover is tested first, so both sides take a
// walkover loss and no points. Scores are read only when no walkover applies, and table() calls
// this only after checking that both scores are present. Equal scores give each side a draw.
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
    // Order: more points, better difference, more points for, fewer walkover losses, then name
    // ascending. It returns 0 only when all of these match.
    if (a.points != b.points) return a.points > b.points ? -1 : 1;
    const qint64 da = a.difference(), db = b.difference();
    if (da != db) return da > db ? -1 : 1;
    if (a.pointsFor != b.pointsFor) return a.pointsFor > b.pointsFor ? -1 : 1;
    if (a.woLosses != b.woLosses) return a.woLosses < b.woLosses ? -1 : 1;
    if (a.name != b.name) return a.name < b.name ? -1 : 1;
    return 0;
}

// Rows level on points are ordered by the games among themselves, when each of them played
// another of the group; `order` holds row indexes already sorted by compareRows.
void applyHeadToHead(QList<int> &order, const QList<StandingsRow> &rows, const QList<int> &rowOfKey,
                     const QList<Side> &sides) {
    struct Mini {
        qint64 points = 0, difference = 0, pointsFor = 0, games = 0;
    };
    // The group of each row, only for groups of two or more.
    QList<int> groupOf(rows.size(), -1);
    QList<std::pair<qsizetype, qsizetype>> groups;
    for (qsizetype i = 0; i < order.size();) {
        qsizetype end = i + 1;
        while (end < order.size() && rows[order[end]].points == rows[order[i]].points) ++end;
        if (end - i > 1) {
            for (qsizetype k = i; k < end; ++k) groupOf[order[k]] = int(groups.size());
            groups.append({i, end});
        }
        i = end;
    }
    if (groups.isEmpty()) return;
    // One pass over the games, in their order, for every group at once.
    QList<Mini> mini(rows.size());
    // Only sides whose row and opponent's row are in the same group count. Each game contributes
    // two sides, so both teams of a meeting get mini totals. Every side's key got a row in
    // table(), so rowOfKey is never -1 here.
    for (const Side &s : sides) {
        const int row = rowOfKey[s.key];
        const int group = groupOf[row];
        if (group < 0 || groupOf[rowOfKey[s.opponentKey]] != group) continue;
        Mini &m = mini[row];
        m.points += tablePointsOf(s.outcome);
        m.difference = saturatingAdd(m.difference, saturatingSub(s.pointsFor, s.pointsAgainst));
        m.pointsFor = saturatingAdd(m.pointsFor, s.pointsFor);
        ++m.games;
    }
    for (const auto &[begin, end] : groups) {
        const auto first = order.begin() + begin, last = order.begin() + end;
        // A group where any member met no other member keeps its compareRows order. Example: A, B
        // and C are level, A beat B and B beat C. The mini points are B 3, A 2, C 1, so the group
        // reads B, A, C whatever their overall difference.
        if (std::any_of(first, last, [&](int r) { return mini[r].games == 0; })) continue;
        // Within a group the order is mini points, mini difference, mini points for, then overall
        // compareRows. stable_sort rewrites only this group's positions.
        std::stable_sort(first, last, [&](int a, int b) {
            const Mini &ma = mini[a];
            const Mini &mb = mini[b];
            if (ma.points != mb.points) return ma.points > mb.points;
            if (ma.difference != mb.difference) return ma.difference > mb.difference;
            if (ma.pointsFor != mb.pointsFor) return ma.pointsFor > mb.pointsFor;
            return compareRows(rows[a], rows[b]) < 0;
        });
    }
}

CompetitionOption competitionOption(const QString &key, const QList<const Game *> &games) {
    // A blank key collects the games whose competition name is missing or folds to nothing.
    CompetitionOption option{key, QString(), epochLocal(), epochLocal()};
    if (key.isEmpty()) {
        option.label = QStringLiteral("Sem campeonato");
    } else {
        QList<DatedText> pairs;
        pairs.reserve(games.size());
        // The label is the most used raw spelling among the group's games. So "Copa A" and "COPA
        // A" vote separately even though they share the key.
        for (const Game *g : games) pairs.append({g->date, g->competition.value_or(QString())});
        option.label = mostUsedSpelling(pairs);
        if (option.label.isEmpty()) option.label = key;
    }
    bool first = true;
    // The first game seeds both dates, so the epoch placeholders never take part in the min and
    // max.
    for (const Game *g : games) {
        if (first || g->date.microsSinceEpoch() < option.firstDate.microsSinceEpoch())
            option.firstDate = g->date;
        if (first || g->date.microsSinceEpoch() > option.lastDate.microsSinceEpoch())
            option.lastDate = g->date;
        first = false;
    }
    return option;
}

// One statistics line's value in a leader category. Rebounds add the offensive and defensive
// counts.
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

// Each category's leader list keeps at most this many players. allPlayers is not capped.
constexpr qsizetype kLeaderListCap = 500;

struct GameGroups {
    QHash<QString, QList<const Game *>> finishedByKey; // each sorted by id
    // Keys in the order of their first finished game in the input.
    QList<QString> order;
    // Teams of every game, finished or not. names() uses this to mark rows as own teams.
    QSet<qint64> owningTeamIds;
};

// The stored pointers point into games, so the grouping is valid only while that list lives
// unchanged.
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
    // stable_sort keeps games that share an id in input order.
    for (auto &list : groups.finishedByKey)
        std::stable_sort(list.begin(), list.end(),
                         [](const Game *a, const Game *b) { return a->id < b->id; });
    return groups;
}

QList<CompetitionOption> competitionsOf(const GameGroups &groups) {
    QList<CompetitionOption> options;
    for (const QString &key : groups.order)
        options.append(competitionOption(key, groups.finishedByKey.value(key)));
    // Competitions with the most recent last game come first; equal dates fall back to label
    // order.
    std::stable_sort(options.begin(), options.end(),
                     [](const CompetitionOption &a, const CompetitionOption &b) {
                         const qint64 la = a.lastDate.microsSinceEpoch();
                         const qint64 lb = b.lastDate.microsSinceEpoch();
                         if (la != lb) return la > lb;
                         return a.label < b.label;
                     });
    return options;
}

// A game met twice, once from each side, is counted once: its day, both names and both
// scores, as seen from one side.
struct GameRecord {
    qint64 day = 0;
    int own = 0;
    int other = 0;
    qint64 ourScore = 0;
    qint64 theirScore = 0;
    friend bool operator==(const GameRecord &, const GameRecord &) = default;
};
// own and other are non-negative name numbers. Each is packed into 32 bits of one 64-bit word,
// which is then mixed with the day.
size_t qHash(const GameRecord &r, size_t seed = 0) {
    // The names are small numbers: both fit one word beside the day.
    const quint64 names = (quint64(quint32(r.own)) << 32) | quint32(r.other);
    return qHashMulti(seed, quint64(r.day) * 0x9E3779B97F4A7C15ULL ^ names, r.ourScore,
                      r.theirScore);
}
} // namespace

// Folds a name for grouping. It trims and lowercases, drops combining accents (U+0300 to U+036F)
// and the characters . ' ’, and folds accented letters. Each run of - / _ or white space becomes
// one space, never at either end. Example: " S.C. Flamengo-RJ " becomes "sc flamengo rj".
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
    // Bounds are inclusive and compared by local day, so a bound at 23:00 still admits a game at
    // 08:00 on that day.
    const qint64 day = localDayNumber(date);
    if (from && day < localDayNumber(*from)) return false;
    if (to && day > localDayNumber(*to)) return false;
    return true;
}

// The fixed category order every leader loop follows. StandingsData::leaders and the value arrays
// are indexed by size_t(stat).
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

// Texts are trimmed and blanks skipped. Comparison is exact, so case differences count apart. The
// most frequent text wins, then the latest date, then the first seen. Example: "Copa A" twice in
// March and "COPA A" twice in May gives "COPA A". If every text is blank, the result is an empty
// string.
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
            // The tally starts at count 0 and is raised just below, for new and repeated texts
            // alike.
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

// Uncached: it groups and labels the games on every call.
QList<CompetitionOption> listCompetitions(const QList<Game> &games) {
    return competitionsOf(groupGames(games));
}

StandingsData buildStandings(const QList<Game> &games, const QList<Player> &players,
                             const QList<PlayerGameStats> &stats, const QList<Team> &teams,
                             const QString &competitionKey, const std::optional<DateTime> &from,
                             const std::optional<DateTime> &to) {
    // A throwaway cache. The result is copied out of it before it is destroyed, so a one-off call
    // pays the full build.
    StandingsCache cache;
    return cache.standings(games, players, stats, teams, competitionKey, from, to);
}

// What a competition's tables share while the game list is the same.
struct StandingsCache::Competition {
    QList<const Game *> games; // its finished games, by id
    QList<qint64> days;        // the local day of each
    QStringList keys;          // the folded opponent names met, as numbers below
    QHash<QString, int> keyIds;
    QList<int> opponentKey;      // per game; -1 for a name that folds to nothing
    QStringList spellings;       // the trimmed opponent names met
    QList<int> opponentSpelling; // per game; -1 for a blank name
    QHash<qint64, int> slotOfId; // games sharing an id share a slot
    QList<int> slotOf;           // per game
    CompetitionOption option;
};

// The statistics lines of a competition's games while both lists are the same.
struct StandingsCache::CompetitionLines {
    QList<int> lines;     // indexes into the lines, in stored order
    QList<int> gameSlots; // the slot of each one's game
    QList<int> bySlot;    // positions in `lines`, grouped by slot, stored order within
    QList<int> slotStart; // where each slot's group starts in `bySlot`, and the end
    QList<bool> played;   // per entry: the line's player played
    QList<std::array<qint64, kLeaderStatCount>> values; // per entry, by category
};

StandingsCache::StandingsCache() = default;
StandingsCache::~StandingsCache() = default;

void StandingsCache::indexGames(const QList<Game> &games) {
    // Only a changed game list rebuilds. Groups are kept as indexes into the owned copy m_games.
    // Every stage derived from games is dropped: options, prepared competitions and lines, names
    // and the last request. Line leaders and capitalized names depend only on stats and players,
    // so they stay.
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
    m_prepared.clear();
    m_preparedLines.clear();
    m_names.reset();
    m_lastRequest.reset();
    m_gamesIndexed = true;
}

void StandingsCache::indexStats(const QList<PlayerGameStats> &stats) {
    // New stats invalidate the prepared lines, the per-line player lookup and the last result, but
    // not the game stages.
    if (m_statsIndexed && sameList(m_stats, stats)) return;
    m_stats = stats;
    m_preparedLines.clear();
    m_lineLeader.reset();
    m_lastRequest.reset();
    m_statsIndexed = true;
}

void StandingsCache::indexPlayers(const QList<Player> &players) {
    if (m_playersIndexed && sameList(m_players, players)) return;
    m_players = players;
    m_lineLeader.reset();
    // Capitalized names are computed lazily per player, so the slots are reset to empty at the new
    // size.
    m_capitalized = QList<std::optional<QString>>(m_players.size());
    m_nameRanks.reset();
    m_lastRequest.reset();
    m_playersIndexed = true;
}

const StandingsCache::Competition &StandingsCache::competition(const QString &key) {
    // Cached per competition key until the game list changes.
    auto it = m_prepared.constFind(key);
    if (it != m_prepared.constEnd()) return **it;
    auto c = std::make_shared<Competition>();
    for (int i : m_finishedByCompetition.value(key)) c->games.append(&m_games.constData()[i]);
    c->days.reserve(c->games.size());
    QHash<QString, int> spellingIds;
    QHash<QString, int> keyOfSpelling;
    for (const Game *g : c->games) {
        c->days.append(localDayNumber(g->date));
        // Spellings are stored trimmed, with blank ones as -1. The fold is cached by the raw name,
        // since standingsKey trims anyway. A name that folds to nothing gets -1, which makes
        // table() skip the game.
        const QString spelling = g->opponent.trimmed();
        auto s = spellingIds.constFind(spelling);
        if (s == spellingIds.constEnd()) {
            s = spellingIds.insert(spelling, int(c->spellings.size()));
            c->spellings.append(spelling);
        }
        c->opponentSpelling.append(spelling.isEmpty() ? -1 : *s);
        auto k = keyOfSpelling.constFind(g->opponent);
        if (k == keyOfSpelling.constEnd()) {
            const QString folded = standingsKey(g->opponent);
            int id = -1;
            if (!folded.isEmpty()) {
                auto known = c->keyIds.constFind(folded);
                if (known == c->keyIds.constEnd()) {
                    known = c->keyIds.insert(folded, int(c->keys.size()));
                    c->keys.append(folded);
                }
                id = *known;
            }
            k = keyOfSpelling.insert(g->opponent, id);
        }
        c->opponentKey.append(*k);
        // Slots number the distinct game ids in first-seen order. Statistics lines find their game
        // through its id, so duplicate games share one slot and its lines.
        auto slot = c->slotOfId.constFind(g->id);
        if (slot == c->slotOfId.constEnd())
            slot = c->slotOfId.insert(g->id, int(c->slotOfId.size()));
        c->slotOf.append(*slot);
    }
    c->option = competitionOption(key, c->games);
    return **m_prepared.insert(key, std::move(c));
}

const StandingsCache::CompetitionLines &StandingsCache::competitionLines(const QString &key,
                                                                         const Competition &c) {
    auto it = m_preparedLines.constFind(key);
    if (it != m_preparedLines.constEnd()) return **it;
    auto out = std::make_shared<CompetitionLines>();
    const qsizetype slotCount = c.slotOfId.size();
    QList<int> counts(slotCount, 0);
    // Keeps only the lines whose game id is a slot of this competition, in stored order, and
    // computes each category value once.
    for (int i = 0; i < m_stats.size(); ++i) {
        const auto slot = c.slotOfId.constFind(m_stats.at(i).gameId);
        if (slot == c.slotOfId.constEnd()) continue;
        const PlayerGameStats &line = m_stats.at(i);
        out->lines.append(i);
        out->gameSlots.append(*slot);
        out->played.append(line.didPlay);
        std::array<qint64, kLeaderStatCount> values{};
        for (LeaderStat s : allLeaderStats()) values[size_t(s)] = leaderValue(line, s);
        out->values.append(values);
        ++counts[*slot];
    }
    // A counting sort by slot. slotStart holds prefix sums, so slot s owns bySlot[slotStart[s],
    // slotStart[s+1]). Example: counts 2, 0, 1 give slotStart 0, 2, 2, 3.
    out->slotStart.resize(slotCount + 1);
    out->slotStart[0] = 0;
    for (qsizetype s = 0; s < slotCount; ++s) out->slotStart[s + 1] = out->slotStart[s] + counts[s];
    out->bySlot.resize(out->lines.size());
    QList<int> next = out->slotStart;
    for (int k = 0; k < out->lines.size(); ++k) out->bySlot[next[out->gameSlots[k]]++] = k;
    return **m_preparedLines.insert(key, std::move(out));
}

// Per line, the player the leaders count it for (the last player listed with its id), or -1
// without one or with a blank name.
const QList<int> &StandingsCache::lineLeaders() {
    if (!m_lineLeader) {
        QHash<qint64, int> byId;
        for (int i = 0; i < m_players.size(); ++i) byId.insert(m_players.at(i).id, i);
        QList<int> out;
        out.reserve(m_stats.size());
        for (const PlayerGameStats &l : std::as_const(m_stats)) {
            int p = byId.value(l.playerId, -1);
            if (p >= 0 && m_players.at(p).nickname.trimmed().isEmpty()) p = -1;
            out.append(p);
        }
        m_lineLeader = std::move(out);
    }
    return *m_lineLeader;
}

// Dense ranks of players by capitalized nickname: equal names share a rank, and the next distinct
// name takes the next number. Example: Ana, Bia, Ana give 0, 1, 0. Because equal names share a
// rank, the unstable sort's order among them does not matter.
const QList<int> &StandingsCache::nameRanks() {
    if (!m_nameRanks) {
        QList<int> order(m_players.size());
        std::iota(order.begin(), order.end(), 0);
        // Fills every capitalized name first, so the comparator only reads the cache.
        for (int p : order) capitalizedName(p);
        const auto name = [this](int p) -> const QString & { return *m_capitalized.at(p); };
        std::sort(order.begin(), order.end(), [&](int a, int b) { return name(a) < name(b); });
        QList<int> ranks(m_players.size(), 0);
        int rank = 0;
        for (qsizetype i = 0; i < order.size(); ++i) {
            if (i > 0 && name(order[i]) != name(order[i - 1])) ++rank;
            ranks[order[i]] = rank;
        }
        m_nameRanks = std::move(ranks);
    }
    return *m_nameRanks;
}

const QString &StandingsCache::capitalizedName(int player) {
    std::optional<QString> &name = m_capitalized[player];
    // Computed on first use. The slot list is sized by indexPlayers, so player must be a valid
    // index into m_players.
    if (!name) name = capitalizeWords(m_players.at(player).nickname);
    return *name;
}

const QList<CompetitionOption> &StandingsCache::competitions(const QList<Game> &games) {
    indexGames(games);
    if (!m_competitions) {
        // Rebuilds the groups' pointers from the stored indexes into m_games, then labels and
        // sorts them. The result is kept until the games change.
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
    // The index calls come first, so each cache below is already checked against the current
    // lists. A request equal to the last one returns the same object without rebuilding.
    indexGames(games);
    indexStats(stats);
    indexPlayers(players);
    if (m_lastRequest && sameList(m_lastRequest->teams, teams) &&
        m_lastRequest->key == competitionKey && m_lastRequest->from == from &&
        m_lastRequest->to == to)
        return m_last;
    // The returned reference refers to m_last, which the next differing request overwrites.
    m_last = StandingsData();
    const Competition &c = competition(competitionKey);
    const Names &n = names(competitionKey, c, teams);
    // table must run before leaders: it fills the rows and answers which game slots the leaders
    // may count.
    const QList<bool> leaderSlots = table(c, n, from, to);
    leaders(competitionLines(competitionKey, c), leaderSlots, n);
    m_last.competition = c.option;
    m_lastRequest = Request{teams, competitionKey, from, to};
    return m_last;
}

// The table of the competition's games in the period; answers which game slots the leaders
// count (those in the period, walkovers left out).
// The teams' folded names join the opponents' under the same numbers; kept while the game
// list, the competition and the team list are the same.
struct StandingsCache::Names {
    QString competitionKey;
    QList<Team> teams;
    QStringList keys;
    QHash<qint64, const Team *> teamsById; // the first team listed with each id
    QList<const Team *> teamOfKey;         // per name: the team of ours it names, if any
    QList<bool> ownKey;                    // per name: a team that owns games
    QList<int> ownerKey;                   // per game: its team's folded name, or -1
};

const StandingsCache::Names &StandingsCache::names(const QString &key, const Competition &c,
                                                   const QList<Team> &teams) {
    // Kept for only one competition and team list at a time, unlike the per-key competition
    // stages.
    if (m_names && m_names->competitionKey == key && sameList(m_names->teams, teams))
        return *m_names;
    auto n = std::make_shared<Names>();
    n->competitionKey = key;
    n->teams = teams;
    // Starts from the competition's opponent name numbers, so a team and an opponent that fold
    // alike share one number.
    n->keys = c.keys;
    QHash<QString, int> keyIds = c.keyIds;
    QHash<qint64, int> teamKeys;
    QHash<int, qint64> teamIdByKey;
    for (const Team &t : std::as_const(n->teams)) {
        // Only the first team listed with an id is used. teamsById points into the copy held by
        // this Names.
        if (n->teamsById.contains(t.id)) continue;
        n->teamsById.insert(t.id, &t);
        const QString folded = standingsKey(t.name);
        if (folded.isEmpty()) {
            teamKeys.insert(t.id, -1);
            continue;
        }
        auto known = keyIds.constFind(folded);
        if (known == keyIds.constEnd()) {
            known = keyIds.insert(folded, int(n->keys.size()));
            n->keys.append(folded);
        }
        teamKeys.insert(t.id, *known);
        const auto it = teamIdByKey.constFind(*known);
        // When several teams fold to the same name, the lowest id names that row.
        if (it == teamIdByKey.constEnd() || t.id < *it) teamIdByKey.insert(*known, t.id);
    }
    n->teamOfKey = QList<const Team *>(n->keys.size(), nullptr);
    for (auto it = teamIdByKey.cbegin(); it != teamIdByKey.cend(); ++it)
        n->teamOfKey[it.key()] = n->teamsById.value(it.value());
    n->ownKey = QList<bool>(n->keys.size(), false);
    // A name counts as own only for a listed team that owns at least one game, finished or not, in
    // any competition.
    for (qint64 id : std::as_const(m_owningTeamIds))
        if (n->teamsById.contains(id))
            if (const int k = teamKeys.value(id, -1); k >= 0) n->ownKey[k] = true;
    n->ownerKey.reserve(c.games.size());
    for (const Game *g : c.games) {
        // The owning team's folded name, or -1 when the team is not listed or its name folds to
        // nothing.
        const Team *owner = n->teamsById.value(g->teamId);
        n->ownerKey.append(owner ? teamKeys.value(owner->id, -1) : -1);
    }
    m_names = std::move(n);
    return *m_names;
}

QList<bool> StandingsCache::table(const Competition &c, const Names &n,
                                  const std::optional<DateTime> &from,
                                  const std::optional<DateTime> &to) {
    StandingsData &out = m_last;
    // Missing bounds become the extreme day numbers, so the period test below needs no special
    // case.
    const qint64 fromDay = from ? localDayNumber(*from) : std::numeric_limits<qint64>::min();
    const qint64 toDay = to ? localDayNumber(*to) : std::numeric_limits<qint64>::max();
    QList<bool> leaderSlots(c.slotOfId.size(), false);
    QList<RowAcc> accs;
    QList<int> rowOfKey(n.keys.size(), -1);
    QList<int> keyOfRow;
    QList<Side> sides;
    sides.reserve(2 * c.games.size());
    QSet<GameRecord> mirrors;
    mirrors.reserve(c.games.size());
    // Creates the row the first time a name is met, keeping rowOfKey and keyOfRow as inverse maps.
    // It then adds the side to that row and records the side for head-to-head.
    const auto addSide = [&](const Side &s) {
        int &row = rowOfKey[s.key];
        if (row < 0) {
            row = int(accs.size());
            accs.append(RowAcc{});
            accs.last().row.key = n.keys.at(s.key);
            keyOfRow.append(s.key);
        }
        accs[row].add(s);
        sides.append(s);
        return row;
    };
    for (qsizetype i = 0; i < c.games.size(); ++i) {
        const qint64 day = c.days.at(i);
        if (day < fromDay || day > toDay) continue;
        const Game *g = c.games.at(i);
        // A game in the period counts for the leaders whenever neither side was walked over, even
        // if the table skips it below.
        if (!g->woOurPlayers && !g->woOpponentPlayers) leaderSlots[c.slotOf.at(i)] = true;
        const int own = n.ownerKey.at(i);
        const int other = c.opponentKey.at(i);
        // Skipped cases: an unlisted or nameless owning team, an opponent name that folds to
        // nothing, a team meeting its own name, or a missing score.
        if (own < 0 || other < 0 || own == other || !g->ourScore || !g->opponentScore) {
            ++out.skippedGames;
            continue;
        }
        // The mirror set holds each counted game as the other side would record it. Example: team
        // A logs 80-70 against B on day d. If B is also ours and logs 70-80 against A that day,
        // B's record equals the stored mirror and the game counts once.
        if (mirrors.contains(GameRecord{day, own, other, *g->ourScore, *g->opponentScore})) {
            ++out.duplicateGames;
            continue;
        }
        mirrors.insert(GameRecord{day, other, own, *g->opponentScore, *g->ourScore});
        ++out.countedGames;
        const auto [ownOutcome, otherOutcome] = outcomesFor(*g);
        addSide(Side{own, other, *g->ourScore, *g->opponentScore, ownOutcome});
        const int otherRow =
            addSide(Side{other, own, *g->opponentScore, *g->ourScore, otherOutcome});
        // A row that is a team of ours takes the team's name; only the others need spellings.
        if (!n.teamOfKey.at(other)) accs[otherRow].spelledAs(c.opponentSpelling.at(i), g->date);
    }

    // A team of ours shows its listed name. Any other row shows its best spelling, or the folded
    // key when none was tallied. All names are upper case.
    QList<StandingsRow> rows;
    rows.reserve(accs.size());
    for (qsizetype r = 0; r < accs.size(); ++r) {
        const RowAcc &acc = accs.at(r);
        const int key = keyOfRow.at(r);
        StandingsRow row = acc.row;
        if (const Team *team = n.teamOfKey.at(key)) {
            row.teamId = team->id;
            row.name = team->name.toUpper();
        } else {
            const int spelling = acc.bestSpelling();
            row.name = (spelling < 0 ? row.key : c.spellings.at(spelling)).toUpper();
        }
        row.isOwn = n.ownKey.at(key);
        rows.append(row);
    }
    // The sort works on indexes, so rows and rowOfKey keep their positions for applyHeadToHead.
    QList<int> order(rows.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return compareRows(rows[a], rows[b]) < 0; });
    applyHeadToHead(order, rows, rowOfKey, sides);
    out.rows.reserve(rows.size());
    for (int r : order) out.rows.append(rows[r]);
    return leaderSlots;
}

// The leaders of the lines of the counted slots, in stored order.
// A player's sums over the counted lines.
struct StandingsCache::LeaderTotals {
    int player = 0;
    qint64 games = 0;
    std::array<qint64, kLeaderStatCount> values{};
};

// The sums of each player with a counted line, in order of their first line.
std::vector<StandingsCache::LeaderTotals>
StandingsCache::leaderTotals(const CompetitionLines &lines, const QList<bool> &leaderSlots) {
    const QList<int> &lineLeader = lineLeaders();
    std::vector<LeaderTotals> totals;
    // Maps a player index to its position in totals; -1 until that player's first counted line.
    std::vector<int> totalOf(size_t(m_players.size()), -1);
    // The total each line adds to, or -1 for a line the leaders leave out.
    const qsizetype count = lines.lines.size();
    std::vector<int> totalOfLine(size_t(count), -1);
    const bool *counted = leaderSlots.constData();
    const int *lineSlot = lines.gameSlots.constData();
    const int *lineIndex = lines.lines.constData();
    const bool *played = lines.played.constData();
    const int *leaderOfLine = lineLeader.constData();
    for (qsizetype k = 0; k < count; ++k) {
        // A line counts only if its game slot counts, its player played, and it maps to a player
        // with a name.
        if (!counted[lineSlot[k]] || !played[k]) continue;
        const int p = leaderOfLine[lineIndex[k]];
        if (p < 0) continue;
        int &t = totalOf[size_t(p)];
        if (t < 0) {
            t = int(totals.size());
            totals.push_back(LeaderTotals{p, 0, {}});
        }
        totalOfLine[size_t(k)] = t;
        auto &values = totals[size_t(t)].values;
        const auto &add = lines.values.at(k);
        for (size_t s = 0; s < size_t(kLeaderStatCount); ++s)
            values[s] = saturatingAdd(values[s], add[s]);
    }
    // Games played: each slot once per player.
    std::vector<int> seenIn(totals.size(), -1);
    const int *bySlot = lines.bySlot.constData();
    // Walks the lines slot by slot. seenIn remembers the last slot a total was counted in, so a
    // player with two lines in one slot gains only one game. This works because each slot is
    // visited once.
    for (int slot = 0; slot + 1 < lines.slotStart.size(); ++slot) {
        if (!counted[slot]) continue;
        for (int j = lines.slotStart.at(slot); j < lines.slotStart.at(slot + 1); ++j) {
            const int t = totalOfLine[size_t(bySlot[j])];
            if (t < 0 || seenIn[size_t(t)] == slot) continue;
            seenIn[size_t(t)] = slot;
            ++totals[size_t(t)].games;
        }
    }
    return totals;
}

void StandingsCache::leaders(const CompetitionLines &lines, const QList<bool> &leaderSlots,
                             const Names &names) {
    StandingsData &out = m_last;
    const std::vector<LeaderTotals> totals = leaderTotals(lines, leaderSlots);
    // Upper-case team names are computed once per team and shared by all entries.
    QHash<const Team *, QString> upperNames;
    // Each player's entry is written once; the lists below copy it with their own value.
    QList<StandingsLeader> entries;
    entries.reserve(qsizetype(totals.size()));
    for (const LeaderTotals &t : totals) {
        const Player &player = m_players.at(t.player);
        const Team *team = names.teamsById.value(player.teamId);
        QString teamName;
        if (team) {
            auto upper = upperNames.constFind(team);
            if (upper == upperNames.constEnd())
                upper = upperNames.insert(team, team->name.toUpper());
            teamName = *upper;
        }
        entries.append(StandingsLeader{player.id, capitalizedName(t.player),
                                       team ? std::optional<qint64>(team->id) : std::nullopt,
                                       teamName, 0, t.games});
    }
    const auto leaderOf = [&](int t, qint64 value) {
        StandingsLeader leader = entries.at(t);
        leader.value = value;
        return leader;
    };
    // Names compared by their rank among all players: equal names share one, so the order
    // among them stays the totals' order.
    const QList<int> &ranks = nameRanks();
    QList<int> nameRank(qsizetype(totals.size()));
    for (size_t t = 0; t < totals.size(); ++t) nameRank[qsizetype(t)] = ranks.at(totals[t].player);
    QList<int> byName(qsizetype(totals.size()));
    std::iota(byName.begin(), byName.end(), 0);
    // Sorted by name rank, then by first-line order for equal names.
    std::sort(byName.begin(), byName.end(), [&](int a, int b) {
        return nameRank[a] != nameRank[b] ? nameRank[a] < nameRank[b] : a < b;
    });
    // Each ranking sorts plain keys; the total's own place breaks the last ties, as a stable
    // sort of the totals in their order would.
    struct Ranked {
        qint64 value;
        double average;
        int nameRank;
        int total;
    };
    std::vector<Ranked> ranked;
    ranked.reserve(totals.size());
    for (LeaderStat s : allLeaderStats()) {
        const size_t stat = size_t(s);
        ranked.clear();
        for (int t = 0; t < int(totals.size()); ++t) {
            const LeaderTotals &total = totals[size_t(t)];
            const qint64 value = total.values[stat];
            // Players with a zero or negative value are left out of that category.
            if (value < 1) continue;
            // Example: 47 points over 3 games gives an average of 15.67, which breaks ties on the
            // total.
            const double average = total.games == 0 ? 0.0 : double(value) / double(total.games);
            ranked.push_back({value, average, nameRank.at(t), t});
        }
        // A strict total order, since total is unique. So the unstable nth_element and sort give
        // the same list a stable sort would.
        const auto before = [](const Ranked &a, const Ranked &b) {
            if (a.value != b.value) return a.value > b.value;
            if (a.average != b.average) return a.average > b.average;
            if (a.nameRank != b.nameRank) return a.nameRank < b.nameRank;
            return a.total < b.total;
        };
        // With more than 500 candidates, nth_element first moves the best 500 to the front in any
        // order, so only those are fully sorted.
        const size_t kept = std::min(ranked.size(), size_t(kLeaderListCap));
        if (kept < ranked.size())
            std::nth_element(ranked.begin(), ranked.begin() + qsizetype(kept), ranked.end(),
                             before);
        std::sort(ranked.begin(), ranked.begin() + qsizetype(kept), before);
        QList<StandingsLeader> &list = out.leaders[stat];
        list.reserve(qsizetype(kept));
        for (size_t i = 0; i < kept; ++i) list.append(leaderOf(ranked[i].total, ranked[i].value));
    }
    // The players table reads every category from these totals: the leader lists stop at 500
    // players, and a player beyond that must not read as 0.
    out.allPlayers.reserve(byName.size());
    out.allPlayerTotals.reserve(byName.size());
    // Covers every player with a counted line, ordered by name. Each entry's value is the points
    // total, and allPlayerTotals runs in parallel with all categories.
    for (int t : byName) {
        const LeaderTotals &total = totals[size_t(t)];
        out.allPlayers.append(leaderOf(t, total.values[size_t(LeaderStat::pts)]));
        out.allPlayerTotals.append(total.values);
    }
}

} // namespace tessaly
