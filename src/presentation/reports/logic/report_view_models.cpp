/*
 * Turns the app state into the data the reports read, and builds the texts and labels the reports
 * share. ReportDataPacker::pack keeps the lists it last packed and their version counters, and
 * packs again only what moved. For starters and period lengths it hands packChangedEntries the
 * previous and the new maps, so only the games whose entry changed are converted. The free
 * functions keep no state: they give series colours and texts, trend words, period and scope
 * captions, the unscouted-games note, per-game details, chart labels, the team subtitle and stored
 * metric lists, mostly built from the rules in report_stats.
 */
#include "presentation/reports/logic/report_view_models.h"

#include "domain/text.h"
#include "presentation/kit/logic/short_labels.h"
#include "presentation/reports/logic/report_kit_logic.h"

#include <QHash>

#include <algorithm>

namespace tessaly {

const ServerDataState &ReportDataPacker::pack(const AppState &state) {
    // On the first pack there is nothing to compare with, so the counters start fresh; afterwards
    // they are advanced from the lists kept in m_source and the new state.
    const StateVersions next =
        m_packed ? m_versions.advanced(m_source, state) : StateVersions::fresh();
    // Nothing moved: the same object comes back untouched, so callers holding its lists see no
    // change.
    if (m_packed && next == m_versions) return m_data;
    // Only finished games reach the reports; the list is filtered again only when the games
    // counter moved, so an unchanged game list keeps the same packed list.
    if (!m_packed || next.games != m_versions.games) {
        QList<Game> finished;
        for (const Game &g : state.games)
            if (g.status == u"finished") finished.append(g);
        m_data.games = finished;
    }
    m_data.teams = state.teams;
    m_data.players = state.players;
    m_data.stats = state.cachedStats;
    m_data.substitutions = state.substitutions;
    // Both incremental packers take m_source as it was at the last pack as their previous state,
    // so they must run before m_source is overwritten below.
    if (!m_packed || next.starters != m_versions.starters) packStarters(state.gameStarters);
    if (!m_packed || next.quarterDurations != m_versions.quarterDurations)
        packDurations(state.gameQuarterDurations);
    // Kept after packing so that the next call's counters and entry comparisons start from this
    // pack's lists.
    m_source.teams = state.teams;
    m_source.players = state.players;
    m_source.games = state.games;
    m_source.cachedStats = state.cachedStats;
    m_source.substitutions = state.substitutions;
    m_source.gameStarters = state.gameStarters;
    m_source.gameQuarterDurations = state.gameQuarterDurations;
    m_versions = next;
    m_packed = true;
    return m_data;
}

namespace {

// This checks shared data, not equal contents: a list rebuilt with the same players counts as
// changed and is converted again, which costs a copy but never keeps a stale entry.
bool sameEntry(const QList<qint64> &a, const QList<qint64> &b) { return a.isSharedWith(b); }
bool sameEntry(const PeriodMap &a, const PeriodMap &b) { return isSameMap(a, b); }

// Brings `packed` to the entries of `next`, converting only the games whose entry is not the
// one `previous` held, and dropping the games `next` no longer has.
template <typename V, typename P, typename Convert>
void packChangedEntries(QMap<qint64, P> &packed, const GameMap<V> &previous, const GameMap<V> &next,
                        Convert convert) {
    // When the whole map is unchanged, every packed entry is already current.
    if (isSameMap(previous, next)) return;
    for (const auto &[gameId, value] : next) {
        const V *old = previous.find(gameId);
        // A game is converted again when it is new, when its entry changed, or when the packed map
        // lacks it; on the first pack previous is empty, so every game is converted.
        if (!old || !sameEntry(*old, value) || !packed.contains(gameId))
            packed.insert(gameId, convert(value));
    }
    // After the loop, packed holds every key of next, so equal sizes mean no stale game is left;
    // otherwise the games that next no longer has are erased.
    if (packed.size() != next.size())
        for (auto it = packed.begin(); it != packed.end();)
            it = next.contains(it.key()) ? std::next(it) : packed.erase(it);
}

} // namespace

void ReportDataPacker::packStarters(const GameMap<QList<qint64>> &starters) {
    packChangedEntries(m_data.gameStarters, m_source.gameStarters, starters,
                       [](const QList<qint64> &players) { return players; });
}

void ReportDataPacker::packDurations(const GameMap<PeriodMap> &durations) {
    packChangedEntries(m_data.quarterDurations, m_source.gameQuarterDurations, durations,
                       [](const PeriodMap &stored) {
                           QMap<qint64, qint64> periods;
                           for (const auto &[period, seconds] : stored)
                               periods.insert(period, seconds);
                           return periods;
                       });
}

QColor statSeriesColor(StatKey key) {
    // Built on the first call; a key missing from it gets the fallback colour below.
    static const QHash<StatKey, quint32> table{
        {StatKey::pts, 0xFF3A6BFF},
        {StatKey::band, 0xFFB45309},
        {StatKey::fg2, 0xFF4A63C8},
        {StatKey::fg3, 0xFFC0257A},
        {StatKey::ft, 0xFF7A5AF8},
        {StatKey::ast, 0xFFA855F7},
        {StatKey::oreb, 0xFF9C5A2B},
        {StatKey::dreb, 0xFFC9761F},
        {StatKey::tov, 0xFF0E8FA8},
        {StatKey::steal, 0xFF5B6B00},
        {StatKey::block, 0xFFD13A2E},
        {StatKey::fouls, 0xFFA346C4},
        {StatKey::foulsDrawn, 0xFF7C88A2},
        {StatKey::intercept, 0xFF0E7490},
        {StatKey::recoveredBall, 0xFF0F766E},
        {StatKey::badPass, 0xFF64748B},
        {StatKey::cutAllowed, 0xFFC2410C},
        {StatKey::defHelp, 0xFF047857},
        {StatKey::isoAtt, 0xFF9333EA},
        {StatKey::violation, 0xFF78716C},
        {StatKey::forcedDecision, 0xFFA16207},
        {StatKey::badRead, 0xFFA34A22},
        {StatKey::tsPercent, 0xFF158A4E},
        {StatKey::efgPercent, 0xFFA87A10},
    };
    return QColor::fromRgba(table.value(key, 0xFF42A5F5));
}

StatSeriesTexts statSeriesTexts(StatKey key) {
    const QString code = statCodeOf(key);
    // Percentages are not per-game averages, so their label has no "/jogo" and their unit is "%".
    if (isPercentStat(key)) return {code, code, QStringLiteral("%")};
    // A statistic without a glossary name falls back to its code, so its unit reads as the
    // lower-cased code followed by " por jogo".
    const QString name = statsGlossary(key).name;
    return {code, code + QStringLiteral("/jogo"),
            (name.isEmpty() ? code : name).toLower() + QStringLiteral(" por jogo")};
}

QString statCardLabel(StatKey key) {
    return isPercentStat(key) ? statCodeOf(key) : statCodeOf(key) + QStringLiteral("/jogo");
}

// Only the sign of trend matters: 3 and 1 both read "subindo".
QString trendWord(int trend) {
    if (trend > 0) return QStringLiteral("subindo");
    if (trend < 0) return QStringLiteral("caindo");
    return QStringLiteral("estável");
}

QString trendDescription(int trend) {
    if (trend > 0) return QStringLiteral("Melhorando ao longo dos jogos");
    if (trend < 0) return QStringLiteral("Decaindo ao longo dos jogos");
    return QStringLiteral("Na média do período");
}

QString reportPeriodText(const ReportsFilterState &f) {
    const auto fmt = [](const DateTime &d) {
        return dayOf(d).toString(QStringLiteral("dd/MM/yy"));
    };
    // A last-N filter wins over any dates it also holds: lastGames 5 with from set gives "últimos
    // 5 jogos".
    if (f.lastGames)
        return QStringLiteral("últimos ") + QString::number(*f.lastGames) +
               QStringLiteral(" jogos");
    // Dates are shown by day only, as dd/MM/yy; an open-ended range reads "desde" or "até".
    if (f.from && f.to) return fmt(*f.from) + QStringLiteral(" – ") + fmt(*f.to);
    if (f.from) return QStringLiteral("desde ") + fmt(*f.from);
    if (f.to) return QStringLiteral("até ") + fmt(*f.to);
    return QStringLiteral("todo o período");
}

QString reportScopeText(const QString &subject, const ReportsFilterState &filter) {
    QString text = subject.toUpper() + QStringLiteral(" · ") + reportPeriodText(filter);
    // An empty competition string counts as no competition, as in ReportsFilterState::hasFilters.
    if (filter.competition && !filter.competition->isEmpty())
        text += QStringLiteral(" · ") + *filter.competition;
    return text;
}

std::optional<ReportPeriod> trainingPeriodFor(const ReportsFilterState &filter,
                                              const QList<Game> &games) {
    // With both dates given, the period is exactly the filter's, whatever games were found.
    if (filter.from && filter.to) return ReportPeriod{*filter.from, *filter.to};
    // A single date without a last-N filter gives no period, and so does a last-N filter that kept
    // no games.
    if (!filter.lastGames || games.isEmpty()) return std::nullopt;
    // Otherwise the span runs from the earliest to the latest date among the given games, in
    // whatever order they come.
    DateTime lo = games.first().date, hi = games.first().date;
    for (const Game &g : games) {
        if (g.date.isBefore(lo)) lo = g.date;
        if (g.date.isAfter(hi)) hi = g.date;
    }
    return ReportPeriod{lo, hi};
}

QString unscoutedGamesNote(qsizetype report, qsizetype scouted) {
    // When every report game was scouted (or the count says more were), no note is needed.
    if (scouted >= report) return {};
    // For example, report 5 and scouted 3 give "Médias calculadas sobre 3 jogos com scout. Os
    // outros 2 …".
    if (scouted > 0)
        return QStringLiteral("Médias calculadas sobre ") + contagemDeJogos(scouted) +
               QStringLiteral(" com scout. Os outros ") + QString::number(report - scouted) +
               QStringLiteral(" (W.O. ou scout feito pelo adversário) contam na campanha, mas não "
                              "têm estatística de atleta.");
    // With no scouted game at all, the count is of all report games, with the singular "jogo" for
    // exactly one.
    return QStringLiteral("Nenhum jogo com scout no período, então as médias ficam vazias. Os ") +
           QString::number(report) +
           (report == 1 ? QStringLiteral(" jogo") : QStringLiteral(" jogos")) +
           QStringLiteral(" (W.O. ou scout feito pelo adversário) contam na campanha, mas não têm "
                          "estatística de atleta.");
}

QString teamGameDetails(const Game &game, const QList<PlayerGameStats> &lines,
                        const QList<StatKey> &metrics) {
    QStringList parts;
    // A competition that is missing or only blank adds no part.
    const QString competition = game.competition.value_or(QString()).trimmed();
    if (!competition.isEmpty()) parts.append(competition);
    // Without lines only the competition is shown, so an unscouted game shows no zero sums.
    if (!lines.isEmpty()) {
        for (StatKey key : metrics) {
            const QString code = statCodeOf(key);
            // A percentage comes from the summed shooting totals of all lines and shows "—" when
            // there were no attempts; a count is a plain sum.
            if (isPercentStat(key))
                parts.append(code + u' ' + percentText(shootingPercentOf(lines, key)));
            else
                parts.append(code + u' ' + QString::number(statSumOf(lines, key)));
        }
        // The athlete count is the number of lines passed in.
        parts.append(QString::number(lines.size()) +
                     (lines.size() == 1 ? QStringLiteral(" atleta") : QStringLiteral(" atletas")));
    }
    return parts.join(QStringLiteral(" · "));
}

QList<ChartPointLabel> chartPointLabelsFor(const QList<std::pair<QString, DateTime>> &games) {
    QStringList opponents;
    QList<QDate> days;
    for (const auto &[opponent, date] : games) {
        opponents.append(opponent);
        days.append(dayOf(date));
    }
    // Short names and word lists are computed once for all games, so that stands can check each
    // opponent against every other.
    const QStringList shortNames = distinctShortNames(opponents);
    QList<QStringList> words;
    for (const QString &opponent : opponents) words.append(wordsOf(opponent));
    // A word stands for its club only when it ends the name and no other club has it:
    // "Vila" of "Vila Nova B" would hide the letter that tells it from "Vila Nova A". Any
    // other name goes whole, and the chart cuts it in the middle.
    const auto stands = [&](qsizetype i) {
        if (words[i].isEmpty() || words[i].last() != shortNames[i]) return false;
        // Repeat games against the same opponent, compared trimmed and without regard to case, do
        // not block each other.
        for (qsizetype j = 0; j < opponents.size(); ++j)
            if (opponents[j].trimmed().compare(opponents[i].trimmed(), Qt::CaseInsensitive) != 0 &&
                words[j].contains(shortNames[i], Qt::CaseInsensitive))
                return false;
        return true;
    };
    // The year appears on every label or on none, as spansYears decides for the whole list.
    const bool withYear = spansYears(days);
    QList<ChartPointLabel> out;
    for (qsizetype i = 0; i < games.size(); ++i) {
        out.append(
            {stands(i) ? shortNames[i] : opponents[i].trimmed(), shortDayText(days[i], withYear)});
    }
    return out;
}

NamedText teamReportSubtitle(const QString &teamName, qsizetype games,
                             const ReportsFilterState &filter) {
    // Only the team and competition parts go in as names, the parts that may be shortened; the
    // separators and the default wording go in as plain text.
    NamedText text = NamedText::ofName(teamName.toUpper());
    text.with(QStringLiteral(" · ") + contagemDeJogos(games) + QStringLiteral(" · "));
    if (filter.competition && !filter.competition->isEmpty())
        text.withName(*filter.competition);
    else
        text.with(QStringLiteral("todos os campeonatos"));
    return text;
}

QList<StatKey> metricsFromNames(const QStringList &names, const QList<StatKey> &defaults) {
    QList<StatKey> out;
    // Unknown names are skipped and a repeated key is kept once, in order of first appearance; one
    // known name given twice plus an unknown name gives a single key.
    for (const QString &n : names)
        if (const auto k = statKeyFromName(n); k && !out.contains(*k)) out.append(*k);
    // The defaults come back whenever no name was known, including for an empty list.
    return out.isEmpty() ? defaults : out;
}

} // namespace tessaly
