/*
 * Picks, for each metric of a team report, the athlete who leads it over the given games, and
 * writes the team's one-paragraph summary. buildTeamHighlights groups the lines of those games by
 * player into Athlete records that point into the caller's list. It then names them from the
 * players or from a kept nickname snapshot and drops those left unnamed. Percent metrics go to
 * percentHighlight and counting ones to countingHighlight. Both rank Candidates with pickBest and
 * judge whether the leader stands out from the mean of the rest; iconForStat gives each statistic
 * its highlight icon.
 */
#include "presentation/reports/logic/team_highlights.h"

#include "domain/text.h"
#include "presentation/reports/logic/report_pdf_cells.h"

#include <QHash>
#include <QSet>

namespace tessaly {
namespace {

// One player's lines within the report games. name and line stay empty until buildTeamHighlights
// fills them, and the line pointers target the list passed to that call.
struct Athlete {
    qint64 playerId = 0;
    StatLineRefs lines;
    QString name;
    QString line;
};

// An athlete's value for one metric; the pointer targets an element of the named list, which is
// not changed while candidates exist.
struct Candidate {
    const Athlete *athlete = nullptr;
    double value = 0.0;
};

// The best candidate (the first one among equals) and the mean of all the others.
struct Best {
    int index = -1;
    double othersMean = 0.0;
};
// With lowest set, the smallest value wins. Only a strictly better value replaces the best, so
// ties keep the earlier candidate: values 10, 20, 20 pick index 1, and othersMean is (10 + 20) / 2
// = 15.
Best pickBest(const QList<Candidate> &candidates, bool lowest) {
    Best best;
    for (int i = 0; i < candidates.size(); ++i) {
        if (best.index < 0) {
            best.index = i;
            continue;
        }
        const double v = candidates[i].value;
        const double b = candidates[best.index].value;
        if (lowest ? v < b : v > b) best.index = i;
    }
    // A single candidate has no others, so othersMean stays 0.
    if (candidates.size() >= 2) {
        double sum = 0.0;
        for (int i = 0; i < candidates.size(); ++i)
            if (i != best.index) sum += candidates[i].value;
        best.othersMean = sum / double(candidates.size() - 1);
    }
    return best;
}

std::optional<HighlightData> percentHighlight(const QList<Athlete> &athletes, StatKey key,
                                              const StatDefinition &def) {
    QList<Candidate> candidates;
    for (const Athlete &a : athletes) {
        const std::optional<double> v = shootingPercentOf(a.lines, key);
        // An athlete with no attempts for this percentage is not a candidate.
        if (!v) continue;
        // Nobody "leads" true shooting without a point; a missed-everything eFG% of 0 is real.
        if (key == StatKey::tsPercent && !(*v > 0)) continue;
        candidates.append({&a, *v});
    }
    if (candidates.isEmpty()) return std::nullopt;
    const Best best = pickBest(candidates, false);
    const Candidate &c = candidates[best.index];
    HighlightData h;
    h.title = QStringLiteral("Melhor ") + def.code;
    h.playerId = c.athlete->playerId;
    // The ratio is shown as a percentage with one decimal: 0.553 gives "55.3%".
    h.valueText = oneDecimal(c.value * 100.0) + u'%';
    h.statKey = key;
    // The leader stands out when its ratio is at least 0.05 above the others' mean: 0.55 against
    // 0.49 does, 0.53 does not.
    h.standout = candidates.size() >= 2 && c.value - best.othersMean >= 0.05;
    h.athleteLine = c.athlete->line;
    return h;
}

std::optional<HighlightData> countingHighlight(const QList<Athlete> &athletes, StatKey key,
                                               const StatDefinition &def) {
    QList<Candidate> candidates;
    for (const Athlete &a : athletes) {
        qint64 sum = 0;
        int played = 0;
        // Games where the athlete did not play are left out of both the sum and the count, so the
        // value is an average over games played.
        for (const PlayerGameStats *l : a.lines) {
            if (!l->didPlay) continue;
            sum += statValueOf(*l, key);
            ++played;
        }
        // An athlete who played none of the games has no average and is not ranked.
        if (played > 0) candidates.append({&a, double(sum) / double(played)});
    }
    if (candidates.isEmpty()) return std::nullopt;
    const bool lessIsBetter = isNegativeStat(key);
    const Best best = pickBest(candidates, lessIsBetter);
    const Candidate &c = candidates[best.index];
    const double m = best.othersMean;
    HighlightData h;
    if (lessIsBetter) {
        h.title = QStringLiteral("Menos ") + def.name.toLower();
        // For a negative statistic the leader stands out at three quarters of the others' mean or
        // less: 1.5 against 2.4 (0.625) does; when the others average 0, it never does.
        h.standout = m > 0 && c.value / m <= 0.75;
    } else {
        h.title = key == StatKey::pts ? QStringLiteral("Maior pontuador")
                                      : QStringLiteral("Mais ") + def.name.toLower();
        // Otherwise the leader needs at least 15% over the others' mean: 11.5 against 10 does.
        // When the others average 0, or there are no others, any value above 0 does.
        h.standout = m > 0 ? c.value / m >= 1.15 : c.value > 0;
    }
    h.playerId = c.athlete->playerId;
    h.valueText = oneDecimal(c.value) + u' ' + def.code + QStringLiteral("/jogo");
    h.statKey = key;
    h.athleteLine = c.athlete->line;
    return h;
}

} // namespace

// Statistics without an icon of their own, such as cutAllowed or isoAtt, fall back to the bar
// chart.
HighlightIcon iconForStat(StatKey key) {
    switch (key) {
    case StatKey::pts:
        return HighlightIcon::scoring;
    case StatKey::band:
    case StatKey::fg2:
    case StatKey::fg3:
    case StatKey::ft:
        return HighlightIcon::basketball;
    case StatKey::ast:
        return HighlightIcon::assist;
    case StatKey::oreb:
    case StatKey::dreb:
        return HighlightIcon::rebound;
    case StatKey::tov:
    case StatKey::badPass:
        return HighlightIcon::lostBall;
    case StatKey::steal:
    case StatKey::intercept:
    case StatKey::recoveredBall:
        return HighlightIcon::swap;
    case StatKey::block:
        return HighlightIcon::block;
    case StatKey::fouls:
    case StatKey::foulsDrawn:
        return HighlightIcon::hand;
    case StatKey::defHelp:
        return HighlightIcon::shield;
    case StatKey::tsPercent:
    case StatKey::efgPercent:
        return HighlightIcon::percent;
    default:
        return HighlightIcon::barChart;
    }
}

QList<HighlightData> buildTeamHighlights(const QList<Game> &games,
                                         const QList<PlayerGameStats> &lines,
                                         const ServerDataState &data,
                                         const QList<StatKey> &metrics) {
    QSet<qint64> gameIds;
    // Lines of games outside the given list are ignored, so the highlights cover exactly those
    // games.
    for (const Game &g : games) gameIds.insert(g.id);

    QList<Athlete> athletes;
    QHash<qint64, int> indexOf;
    for (const PlayerGameStats &l : lines) {
        if (!gameIds.contains(l.gameId)) continue;
        // Athletes keep the order of their first line; indexOf maps a player id to its place in
        // athletes.
        auto it = indexOf.constFind(l.playerId);
        if (it == indexOf.constEnd()) {
            it = indexOf.insert(l.playerId, int(athletes.size()));
            athletes.append(Athlete{l.playerId, {}, {}, {}});
        }
        athletes[*it].lines.append(&l);
    }
    if (athletes.isEmpty()) return {};

    QHash<qint64, const Player *> players;
    // Only players who have lines in these games are looked up.
    for (const Player &p : data.players)
        if (indexOf.contains(p.id)) players.insert(p.id, &p);
    // A deleted player is named by a snapshot kept on the lines; one pass finds them all.
    QHash<qint64, QString> snapshots;
    // This pass runs only when some athlete has no player record. It takes each such player's
    // first non-empty snapshot from all stored lines, not only those of these games.
    if (players.size() < athletes.size()) {
        for (const PlayerGameStats &l : data.stats) {
            if (l.nicknameSnapshot.isEmpty() || players.contains(l.playerId) ||
                !indexOf.contains(l.playerId) || snapshots.contains(l.playerId))
                continue;
            snapshots.insert(l.playerId, l.nicknameSnapshot);
        }
    }
    QList<Athlete> named;
    for (Athlete &a : athletes) {
        if (const Player *p = players.value(a.playerId)) {
            a.name = capitalizeWords(p->nickname);
            a.line =
                p->jerseyNumber ? u'#' + QString::number(*p->jerseyNumber) + u' ' + a.name : a.name;
        } else {
            a.name = snapshots.value(a.playerId);
            a.line = a.name;
        }
        // An athlete whose name comes out empty is left out of every highlight.
        if (!a.name.isEmpty()) named.append(std::move(a));
    }

    QList<HighlightData> out;
    // Each metric yields at most one highlight, in metrics order; a metric with no candidate is
    // skipped.
    for (StatKey key : metrics) {
        const StatDefinition &def = statsGlossary(key);
        const std::optional<HighlightData> h = isPercentStat(key)
                                                   ? percentHighlight(named, key, def)
                                                   : countingHighlight(named, key, def);
        if (h) out.append(*h);
    }
    return out;
}

QString buildTeamSummary(const QList<Game> &games, const Team &team, const QList<Team> &teams,
                         const QList<StatKey> &metrics, const StatTrends &trends) {
    WinRecord record;
    qint64 walkovers = 0;
    for (const Game &g : games) {
        // A game counts as a walkover when either walkover flag is set, and it still goes into the
        // win record.
        if (g.woOurPlayers || g.woOpponentPlayers) ++walkovers;
        const GamePerspective p = gamePerspectiveFor(g, team.id, teams);
        record.add(p.ownScore, p.opponentScore);
    }
    QString first = team.name.toUpper() + QStringLiteral(" disputou ") +
                    contagemDeJogos(games.size()) + QStringLiteral(": ") +
                    countedWord(record.wins, "vitória", "vitórias") + QStringLiteral(", ") +
                    countedWord(record.losses, "derrota", "derrotas");
    // Draws are mentioned only when there were some; wins and losses always are.
    if (record.draws > 0)
        first += QStringLiteral(", ") + countedWord(record.draws, "empate", "empates");
    first += u'.';
    if (walkovers > 0)
        first +=
            QStringLiteral(" Inclui ") + contagemDeJogos(walkovers) + QStringLiteral(" de W.O.");

    QStringList sentences{first};
    QStringList rising, falling;
    for (StatKey key : metrics) {
        // A metric missing from trends counts as 0. Only a trend of exactly 1 or -1 is named, with
        // codes listed in metrics order.
        const int trend = trends.value(key, 0);
        if (trend == 1) rising.append(statsGlossary(key).code);
        if (trend == -1) falling.append(statsGlossary(key).code);
    }
    if (!rising.isEmpty())
        sentences.append(QStringLiteral("Métricas em crescimento: ") +
                         rising.join(QStringLiteral(", ")) + u'.');
    if (!falling.isEmpty())
        sentences.append(QStringLiteral("Atenção para: ") + falling.join(QStringLiteral(", ")) +
                         QStringLiteral(" (em queda)."));
    return sentences.join(u' ');
}

} // namespace tessaly
