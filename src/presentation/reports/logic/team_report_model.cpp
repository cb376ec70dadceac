/*
 * Derives the team report model from the server state and keeps the last one in a cache.
 * computeTeamReport picks the team, filters its games, gathers the team's lines and indexes them
 * by game. It then orders the scouted games oldest first and turns each distinct metric into a
 * card with per-game values, a headline value and a trend. Highlights and the summary come from
 * the team highlights builders. TeamReportCache hands back the stored model while the team,
 * filter, metrics and the four source lists still match.
 */
#include "presentation/reports/logic/team_report_model.h"

#include "core/app_state/state_versions.h"
#include "presentation/reports/logic/report_pdf_cells.h"

#include <QSet>

#include <algorithm>
#include <cmath>

namespace tessaly {
namespace {

// count must be positive. computeTrend calls this only with at least three values, so each half
// has at least one.
double meanOf(const QList<double> &values, qsizetype first, qsizetype count) {
    double sum = 0.0;
    for (qsizetype i = first; i < first + count; ++i) sum += values[i];
    return sum / double(count);
}

QString campaignRecordOf(const QList<Game> &games, qint64 teamId, const QList<Team> &teams) {
    WinRecord record;
    for (const Game &g : games) {
        const GamePerspective p = gamePerspectiveFor(g, teamId, teams);
        record.add(p.ownScore, p.opponentScore);
    }
    // For example "5V · 1E · 2D". With no draws the E part is left out, giving "5V · 2D".
    QStringList parts{QString::number(record.wins) + u'V'};
    if (record.draws > 0) parts.append(QString::number(record.draws) + u'E');
    parts.append(QString::number(record.losses) + u'D');
    return parts.join(QStringLiteral(" · "));
}

// Numbered athletes come first, by number. Equal or missing numbers fall back to a
// case-insensitive nickname comparison.
bool athleteBefore(const Player &a, const Player &b) {
    if (a.jerseyNumber && b.jerseyNumber && *a.jerseyNumber != *b.jerseyNumber)
        return *a.jerseyNumber < *b.jerseyNumber;
    if (a.jerseyNumber.has_value() != b.jerseyNumber.has_value()) return a.jerseyNumber.has_value();
    return a.nickname.toLower() < b.nickname.toLower();
}

} // namespace

int computeTrend(const QList<double> &values, bool lowerIsBetter) {
    const qsizetype n = values.size();
    if (n < 3) return 0;
    // With an odd count the middle value is left out: for 5 values, the mean of values 0–1 is
    // compared with the mean of values 3–4.
    const qsizetype h = n / 2;
    const double a = meanOf(values, 0, h);
    const double b = meanOf(values, n - h, h);
    // For example, an older mean of 20 gives a threshold of 2, so a newer mean of 22.5 scores +1.
    // An older mean of 0 uses a fixed threshold of 0.5 instead.
    const double t = a != 0.0 ? 0.1 * a : 0.5;
    int raw = 0;
    if (b - a > t)
        raw = 1;
    else if (b - a < -t)
        raw = -1;
    return lowerIsBetter ? -raw : raw;
}

QList<PlayerGameStats> TeamReportModel::linesOfGame(qint64 gameId) const {
    QList<PlayerGameStats> out;
    for (int i : lineIndexesByGame.value(gameId)) out.append(lines[i]);
    return out;
}

TeamReportModel computeTeamReport(const ServerDataState &data, qint64 teamId,
                                  const ReportsFilterState &filter, const QList<StatKey> &metrics) {
    TeamReportModel m;
    // With no teams the model is returned empty, with no team.
    if (data.teams.isEmpty()) return m;
    for (const Team &t : data.teams)
        if (t.id == teamId) {
            m.team = t;
            break;
        }
    if (!m.team) m.team = data.teams.first();

    m.games = filterGamesForTeam(data.games, data.teams, filter, teamId);
    QSet<qint64> gameIds;
    for (const Game &g : m.games) gameIds.insert(g.id);
    m.lines = teamStatsOf(data.players, data.stats, gameIds, teamId);
    // Indexing once lets linesOfGame and the per-game grouping below avoid rescanning every line.
    for (int i = 0; i < m.lines.size(); ++i) m.lineIndexesByGame[m.lines[i].gameId].append(i);

    for (const Game &g : m.games)
        if (m.lineIndexesByGame.contains(g.id)) m.scoutedGames.append(g);
    m.chronologicalGames = m.scoutedGames;
    // The sort is stable, so games with the same timestamp keep their report order.
    std::stable_sort(m.chronologicalGames.begin(), m.chronologicalGames.end(),
                     [](const Game &a, const Game &b) {
                         return a.date.microsSinceEpoch() < b.date.microsSinceEpoch();
                     });

    m.orderedMetrics = metrics;
    // Sorting and deduplicating gives one card per key in StatKey order. Highlights and the
    // summary still receive the metrics exactly as given.
    std::sort(m.orderedMetrics.begin(), m.orderedMetrics.end());
    m.orderedMetrics.erase(std::unique(m.orderedMetrics.begin(), m.orderedMetrics.end()),
                           m.orderedMetrics.end());

    QList<StatLineRefs> chronoLines;
    StatLineRefs allLines;
    for (const Game &g : m.chronologicalGames) {
        StatLineRefs refs;
        // These are pointers into m.lines, used only within this function.
        for (int i : m.lineIndexesByGame.value(g.id)) refs.append(&m.lines[i]);
        allLines += refs;
        chronoLines.append(refs);
    }

    for (StatKey key : m.orderedMetrics) {
        TeamStatCard card;
        card.key = key;
        QList<double> trendValues;
        qint64 total = 0;
        for (const StatLineRefs &refs : chronoLines) {
            std::optional<qint64> v;
            if (isPercentStat(key)) {
                // A game's percentage is rounded to a whole number, for example 0.476 becomes 48.
                // A game without attempts gives no value and is left out of the trend.
                if (const auto ratio = shootingPercentOf(refs, key))
                    v = qint64(std::round(*ratio * 100.0));
            } else {
                v = statSumOf(refs, key);
                total += *v;
            }
            card.perGame.append(v);
            if (v) trendValues.append(double(*v));
        }
        if (isPercentStat(key))
            card.valueText = percentText(shootingPercentOf(allLines, key));
        else
            card.valueText = chronoLines.isEmpty()
                                 ? noValueText()
                                 : oneDecimal(double(total) / double(chronoLines.size()));
        card.trend = computeTrend(trendValues, isNegativeStat(key));
        m.trends.insert(key, card.trend);
        m.cards.append(card);
    }

    m.campaignRecord = campaignRecordOf(m.games, teamId, data.teams);
    // Highlights and the summary are built only when there are report games.
    if (!m.games.isEmpty()) {
        m.highlights = buildTeamHighlights(m.games, m.lines, data, metrics);
        m.summary = buildTeamSummary(m.games, *m.team, data.teams, metrics, m.trends);
    }

    for (const Player &p : data.players)
        if (p.teamId == teamId) m.athletes.append(p);
    std::stable_sort(m.athletes.begin(), m.athletes.end(), athleteBefore);
    return m;
}

bool TeamReportCache::matches(const ServerDataState &data, qint64 teamId,
                              const ReportsFilterState &filter,
                              const QList<StatKey> &metrics) const {
    // The cheap equality checks run first. The lists are then compared with sameList, against the
    // copies stored at the last recompute.
    if (!m_data || m_teamId != teamId || !(m_filter == filter) || m_metrics != metrics)
        return false;
    const ServerDataState &d = *m_data;
    return sameList(d.teams, data.teams) && sameList(d.players, data.players) &&
           sameList(d.games, data.games) && sameList(d.stats, data.stats);
}

const TeamReportModel &TeamReportCache::get(const ServerDataState &data, qint64 teamId,
                                            const ReportsFilterState &filter,
                                            const QList<StatKey> &metrics) {
    if (!matches(data, teamId, filter, metrics)) {
        m_model = computeTeamReport(data, teamId, filter, metrics);
        // Only the four lists the model reads are kept: holding them keeps their identity
        // from being reused by other lists.
        ServerDataState kept;
        kept.teams = data.teams;
        kept.players = data.players;
        kept.games = data.games;
        kept.stats = data.stats;
        m_data = std::move(kept);
        m_teamId = teamId;
        m_filter = filter;
        m_metrics = metrics;
        // Counts real recomputations only, so a cache hit leaves it unchanged.
        ++m_computeCount;
    }
    return m_model;
}

} // namespace tessaly
