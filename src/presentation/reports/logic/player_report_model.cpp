/*
 * Computes the on-screen player report model for a chosen set of games, and holds the small rules
 * the report views share. computePlayerReport runs in a fixed order. It indexes the games and
 * finds the player, collects team and player lines, splits the played lines into halves, and
 * decides whether the self comparison is in effect. It then builds one card per metric, the strong
 * and weak points, and the play time. Later steps read fields the earlier ones set, such as
 * teamId, played, halves and selfInEffect, so the order cannot change freely.
 */
#include "presentation/reports/logic/player_report_model.h"

#include "core/utils/playtime_calculator.h"
#include "domain/text.h"
#include "presentation/reports/logic/report_kit_logic.h"

#include <algorithm>
#include <cmath>

namespace tessaly {

namespace {

double averageOf(const QList<PlayerGameStats> &lines, StatKey key) {
    // An empty list averages to 0 rather than NaN, so callers can compare the result directly.
    if (lines.isEmpty()) return 0;
    return static_cast<double>(statSumOf(lines, key)) / static_cast<double>(lines.size());
}

double percentOr0(const QList<PlayerGameStats> &lines, StatKey key) {
    // A percent with no value counts as 0.
    return shootingPercentOf(lines, key).value_or(0.0);
}

// The text for a rising, falling or steady trend.
QString textForTrend(int trend, const QString &rising, const QString &falling,
                     const QString &steady) {
    return trend > 0 ? rising : trend < 0 ? falling : steady;
}

} // namespace

int classifyRatio(double value, double reference) {
    // A zero reference gives a steady 0 instead of a division. For example, 12 against 10 is 1.2,
    // which gives 1, and 7 against 10 is 0.7, which gives -1.
    if (reference == 0) return 0;
    const double r = value / reference;
    // A NaN ratio, from a NaN input, counts as steady.
    if (std::isnan(r)) return 0;
    if (r >= 1.15) return 1;
    if (r <= 0.75) return -1;
    return 0;
}

LineHalves halvesOf(const QList<PlayerGameStats> &played) {
    LineHalves h;
    const qsizetype n = played.size();
    if (n < 4) return h;
    // The first half takes the odd line, so 5 lines split into 3 and 2; below four lines both
    // halves stay empty.
    const qsizetype first = (n + 1) / 2;
    h.first = played.mid(0, first);
    h.second = played.mid(first);
    return h;
}

bool playerBefore(const Player &a, const Player &b) {
    // Numbered players come first, ordered by number, then unnumbered ones. Equal numbers and two
    // unnumbered players fall back to the nickname, compared case-insensitively.
    if (a.jerseyNumber && b.jerseyNumber && *a.jerseyNumber != *b.jerseyNumber)
        return *a.jerseyNumber < *b.jerseyNumber;
    if (a.jerseyNumber.has_value() != b.jerseyNumber.has_value()) return a.jerseyNumber.has_value();
    return a.nickname.toLower() < b.nickname.toLower();
}

QString playerTrendCaption(bool self, int trend) {
    if (self)
        return textForTrend(trend, QStringLiteral("subindo"), QStringLiteral("caindo"),
                            QStringLiteral("estável"));
    return textForTrend(trend, QStringLiteral("acima do time"), QStringLiteral("abaixo do time"),
                        QStringLiteral("na média"));
}

QString playerTrendDescription(bool self, int trend) {
    if (self)
        return textForTrend(trend, QStringLiteral("Melhorando nos jogos recentes"),
                            QStringLiteral("Caindo nos jogos recentes"),
                            QStringLiteral("Estável comparado aos primeiros jogos"));
    return textForTrend(trend, QStringLiteral("Destaque positivo comparado ao time"),
                        QStringLiteral("Precisa melhorar comparado ao time"),
                        QStringLiteral("Na média do time"));
}

QString playerGamesNote(qsizetype n, qsizetype games) {
    // No note is given once n reaches the game count.
    if (n >= games) return {};
    if (n > 0)
        return QStringLiteral("O atleta tem estatística em ") + QString::number(n) +
               (n == 1 ? QStringLiteral(" jogo") : QStringLiteral(" jogos")) +
               QStringLiteral(". Nos outros ") + QString::number(games - n) +
               QStringLiteral(" (W.O., scout feito pelo adversário ou sem minutos) a linha aparece "
                              "com \"—\".");
    return QStringLiteral(
        "O atleta não tem estatística em nenhum destes jogos (W.O., scout feito pelo "
        "adversário ou sem minutos), por isso as linhas aparecem com \"—\".");
}

QString playerGameSummary(const PlayerGameStats &line, const QList<StatKey> &metrics) {
    QStringList parts;
    for (StatKey key : metrics) {
        const QString code = statCodeOf(key);
        if (isPercentStat(key))
            parts.append(code + u' ' +
                         percentText(shootingPercentOf(QList<PlayerGameStats>{line}, key)));
        else
            parts.append(code + u' ' + QString::number(statValueOf(line, key)));
    }
    return parts.join(QStringLiteral(" · "));
}

bool radarSelfReference(ComparisonMode mode, const LineHalves &halves) {
    return mode == ComparisonMode::vsSelf && !halves.first.isEmpty() && !halves.second.isEmpty();
}

QList<RadarAxis> radarAxesFor(const QList<StatKey> &orderedMetrics,
                              const QList<PlayerGameStats> &playerLines,
                              const QList<PlayerGameStats> &teamLines, ComparisonMode mode,
                              const LineHalves &halves) {
    QList<StatKey> axes;
    for (StatKey k : orderedMetrics)
        if (!isPercentStat(k)) axes.append(k);
    // Fewer than three counting metrics give no axes at all.
    if (axes.size() < 3) return {};
    const bool self = radarSelfReference(mode, halves);
    QList<RadarAxis> out;
    for (StatKey k : axes) {
        const double value = self ? averageOf(halves.second, k) : averageOf(playerLines, k);
        const double reference = self ? averageOf(halves.first, k) : averageOf(teamLines, k);
        // The ratio is clamped to 0..2. A zero reference gives 2 when the value is positive, and 1
        // (level) when both are zero. Halving maps the ratio to 0..1, with 0.5 meaning equal: 6
        // against 4 gives 1.5, so 0.75.
        double ratio =
            reference > 0 ? std::clamp(value / reference, 0.0, 2.0) : (value > 0 ? 2.0 : 1.0);
        // Negative stats mirror around 1, so 1.5 becomes 0.5 and plots at 0.25.
        if (isNegativeStat(k)) ratio = std::clamp(2.0 - ratio, 0.0, 2.0);
        out.append({statCodeOf(k), ratio / 2.0});
    }
    return out;
}

namespace {

// The team's lines by the rule of teamStatsOf, kept only where they are used: a copy of
// every line costs more than the whole computation on a long history. Then the player's
// own lines, by game and those played in date order.
void collectPlayerLines(PlayerReportModel &m, const ServerDataState &data, qint64 playerId,
                        const QSet<qint64> &gameIds, const Player *player) {
    // Players of other teams are set apart by m.teamId, which must be set before this call.
    QSet<qint64> foreign;
    for (const Player &p : data.players)
        if (p.teamId != m.teamId) foreign.insert(p.id);
    m.teamPlayed.reserve(data.stats.size());
    for (const PlayerGameStats &l : data.stats) {
        // A line counts for the team unless its player is known to be on another team.
        if (!gameIds.contains(l.gameId) || foreign.contains(l.playerId)) continue;
        // Any team line, played or not, marks its game as scouted.
        m.scoutedGameIds.insert(l.gameId);
        if (l.didPlay) m.teamPlayed.append(l);
    }
    QList<PlayerGameStats> playerLines;
    for (const PlayerGameStats &l : data.stats)
        if (l.playerId == playerId && gameIds.contains(l.gameId)) {
            playerLines.append(l);
            // insert replaces, so when a game has two lines the later one stays here.
            m.lineByGame.insert(l.gameId, l);
        }
    if (player)
        m.playerName = capitalizeWords(player->nickname);
    else if (!playerLines.isEmpty())
        m.playerName = playerLines.first().nicknameSnapshot;
    if (m.playerName.isEmpty()) m.playerName = QStringLiteral("—");

    for (const PlayerGameStats &l : playerLines)
        if (l.didPlay) m.played.append(l);
    // played must be in date order for the halves, and gamesById must already hold the games.
    std::stable_sort(m.played.begin(), m.played.end(),
                     [&m](const PlayerGameStats &a, const PlayerGameStats &b) {
                         return m.gamesById.value(a.gameId).date.microsSinceEpoch() <
                                m.gamesById.value(b.gameId).date.microsSinceEpoch();
                     });
}

PlayerMetricCard playerMetricCard(const PlayerReportModel &m, StatKey key, ComparisonMode chosen,
                                  qint64 playerId) {
    PlayerMetricCard c;
    c.key = key;
    c.selfInEffect = m.selfInEffect;
    if (isPercentStat(key)) {
        c.label = statCodeOf(key);
        const auto value = shootingPercentOf(m.played, key);
        c.valueText = percentText(value);
        // Per game, a percent is rounded to whole points (0.456 gives 46), and a game without a
        // value gives nullopt.
        for (const PlayerGameStats &l : m.played) {
            const auto r = shootingPercentOf(QList<PlayerGameStats>{l}, key);
            c.perGame.append(r ? std::optional<qint64>(std::llround(*r * 100)) : std::nullopt);
        }
        // Percent trends are not inverted for negative stats, unlike the counting ones below.
        if (m.selfInEffect)
            c.trend =
                classifyRatio(percentOr0(m.halves.second, key), percentOr0(m.halves.first, key));
        else
            c.trend = classifyRatio(value.value_or(0.0), percentOr0(m.teamPlayed, key));
    } else {
        c.label = statCodeOf(key) + QStringLiteral("/jogo");
        const double value = averageOf(m.played, key);
        // With no games the value shows the no-value text instead of 0.0.
        c.valueText = m.played.isEmpty() ? noValueText() : oneDecimal(value);
        for (const PlayerGameStats &l : m.played) c.perGame.append(statValueOf(l, key));
        const int raw = m.selfInEffect ? classifyRatio(averageOf(m.halves.second, key),
                                                       averageOf(m.halves.first, key))
                                       : classifyRatio(value, averageOf(m.teamPlayed, key));
        // A rise in a negative stat is a bad trend, so its sign flips.
        c.trend = isNegativeStat(key) ? -raw : raw;
    }
    // The ranking follows the chosen mode, not the mode in effect, so a self choice that falls
    // back to the team gets no ranking.
    if (chosen == ComparisonMode::vsTeam) c.ranking = teamRankingFor(m.teamPlayed, key, playerId);
    return c;
}

void addPlayerStrongAndWeakPoints(PlayerReportModel &m) {
    if (m.played.isEmpty()) return;
    for (StatKey key : m.orderedMetrics) {
        if (isPercentStat(key)) continue;
        const double reference =
            m.selfInEffect ? averageOf(m.halves.first, key) : averageOf(m.teamPlayed, key);
        // The thresholds match classifyRatio, and a zero reference leaves the metric out.
        if (reference == 0) continue;
        const double current =
            m.selfInEffect ? averageOf(m.halves.second, key) : averageOf(m.played, key);
        const double r = current / reference;
        const bool up = r >= 1.15, down = r <= 0.75;
        // For negative stats a fall is a strength and a rise is a weakness.
        if (isNegativeStat(key)) {
            if (down) m.strongPoints.append(statCodeOf(key));
            if (up) m.weakPoints.append(statCodeOf(key));
        } else {
            if (up) m.strongPoints.append(statCodeOf(key));
            if (down) m.weakPoints.append(statCodeOf(key));
        }
    }
}

// Play time: the lines and substitutions are grouped by game once.
void addPlayerPlayTime(PlayerReportModel &m, const ServerDataState &data, qint64 playerId,
                       const QSet<qint64> &gameIds, const GameMap<QList<qint64>> &starters,
                       const QList<Substitution> &substitutions,
                       const GameMap<PeriodMap> &durations) {
    QSet<qint64> gamesWithLines;
    for (const PlayerGameStats &l : data.stats)
        if (gameIds.contains(l.gameId)) gamesWithLines.insert(l.gameId);
    // Substitutions outside the chosen games, or outside periods 1..kMaxReportPeriods, are dropped
    // once here rather than per game.
    QHash<qint64, QList<Substitution>> subsByGame;
    for (const Substitution &s : substitutions)
        if (gameIds.contains(s.gameId) && s.period >= 1 && s.period <= kMaxReportPeriods)
            subsByGame[s.gameId].append(s);
    for (const Game &g : m.games) {
        // A game without starters has no play time to compute.
        if (starters.value(g.id).isEmpty()) continue;
        qint64 periods = 0;
        const PeriodMap stored = durations.value(g.id);
        for (qint64 p : stored.keys())
            if (p >= 1 && p <= kMaxReportPeriods) periods = std::max(periods, p);
        const QList<Substitution> subs = subsByGame.value(g.id);
        for (const Substitution &s : subs) periods = std::max(periods, s.period);
        // A game with any stat line counts at least four periods. For example, stored durations
        // for periods 1 and 2 and no substitutions give 2, or 4 if the game has a line.
        if (gamesWithLines.contains(g.id)) periods = std::max<qint64>(periods, 4);
        // With no periods at all, the game is skipped.
        if (periods == 0) continue;
        const qint64 seconds =
            calcPlaytimeSeconds(g.id, starters, durations, subs, periods).value(playerId, 0);
        m.playSeconds += seconds;
        // gamesWithTime counts only games where the player had positive seconds.
        if (seconds > 0) ++m.gamesWithTime;
    }
}

} // namespace

PlayerReportModel computePlayerReport(const ServerDataState &data, qint64 playerId,
                                      const QList<Game> &games, const QList<StatKey> &metrics,
                                      ComparisonMode chosen, const GameMap<QList<qint64>> &starters,
                                      const QList<Substitution> &substitutions,
                                      const GameMap<PeriodMap> &durations) {
    PlayerReportModel m;
    m.games = games;
    QSet<qint64> gameIds;
    for (const Game &g : games) {
        gameIds.insert(g.id);
        m.gamesById.insert(g.id, g);
    }
    const Player *player = nullptr;
    for (const Player &p : data.players)
        if (p.id == playerId) {
            player = &p;
            break;
        }
    // A player who is not found gets teamId 0, and the name falls back to the first line's
    // nickname snapshot.
    m.teamId = player ? player->teamId : 0;
    collectPlayerLines(m, data, playerId, gameIds, player);
    m.halves = halvesOf(m.played);
    // Self mode is in effect only when both halves have lines; the cards and the points read this
    // flag.
    m.selfInEffect = radarSelfReference(chosen, m.halves);
    m.orderedMetrics = metrics;
    // Metrics are sorted by their enum order, so cards and points follow a fixed order whatever
    // order they were chosen in.
    std::sort(m.orderedMetrics.begin(), m.orderedMetrics.end());
    for (StatKey key : m.orderedMetrics) m.cards.append(playerMetricCard(m, key, chosen, playerId));
    addPlayerStrongAndWeakPoints(m);
    addPlayerPlayTime(m, data, playerId, gameIds, starters, substitutions, durations);
    // Best game: most points, the older on a tie.
    for (const PlayerGameStats &l : m.played)
        if (!m.best || l.points() > m.best->points()) m.best = l;
    return m;
}

} // namespace tessaly
