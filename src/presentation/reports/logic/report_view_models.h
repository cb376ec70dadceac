#pragma once

#include "core/app_state/app_state.h"
#include "core/app_state/state_versions.h"
#include "core/help/stats_glossary.h"
#include "core/server/server_data_state.h"
#include "domain/models.h"
#include "presentation/kit/logic/chart_geometry.h"
#include "presentation/kit/logic/named_text.h"
#include "presentation/reports/logic/report_stats.h"
#include "presentation/reports/logic/reports_filter_state.h"

#include <QColor>
#include <QList>
#include <QString>

#include <optional>

namespace tessaly {

// Packs the local state the way the reports read it. Only the lists whose counters moved
// since the last pack are packed again, and of the starters and period lengths only the
// games whose entry changed: an unchanged game list gives back the very same finished-games
// list, so the report caches downstream see nothing new.
class ReportDataPacker final {
public:
    const ServerDataState &pack(const AppState &state);
    // The counters of the lists last packed; a report's model is computed again only when
    // they move.
    const StateVersions &versions() const { return m_versions; }

private:
    void packStarters(const GameMap<QList<qint64>> &starters);
    void packDurations(const GameMap<PeriodMap> &durations);

    bool m_packed = false;
    // The lists last packed, kept so that no other list can take their place unseen.
    AppState m_source;
    StateVersions m_versions;
    ServerDataState m_data;
};

// The fixed colour of a statistic's series in both reports.
QColor statSeriesColor(StatKey key);

// The evolution series texts of a statistic: name (code), label, unit.
struct StatSeriesTexts {
    QString name;
    QString label;
    QString unit;
};
StatSeriesTexts statSeriesTexts(StatKey key);

// "PTS/JOGO" or "TS%" as the card shows it (before upper-casing).
QString statCardLabel(StatKey key);

// The trend's word and the sentence handed to the detail dialog.
QString trendWord(int trend);
QString trendDescription(int trend);

// The caption under the scope of a report section: "LEÕES · últimos 5 jogos · Liga".
QString reportScopeText(const QString &subject, const ReportsFilterState &filter);
QString reportPeriodText(const ReportsFilterState &filter);

// The period the training section covers: the filter's dates, or the span of the report's
// last-N games, or none.
struct ReportPeriod {
    DateTime start;
    DateTime end;
};
std::optional<ReportPeriod> trainingPeriodFor(const ReportsFilterState &filter,
                                              const QList<Game> &games);

// The note shown when some report games have no statistics.
QString unscoutedGamesNote(qsizetype reportGames, qsizetype scoutedGames);

// "Liga Regional · PTS 78 · TS% 52.1% · 10 atletas"
QString teamGameDetails(const Game &game, const QList<PlayerGameStats> &lines,
                        const QList<StatKey> &metrics);

// The labels under the points of a chart of games, given each game's opponent and date:
// the word that tells each opponent from the others, and the date, with its year when the
// games span years.
QList<ChartPointLabel> chartPointLabelsFor(const QList<std::pair<QString, DateTime>> &games);

// The subtitle of the team report's header: "LEÕES · 3 jogos · todos os campeonatos", the
// team's and the competition's names being what may lose words when too long for its lines.
NamedText teamReportSubtitle(const QString &teamName, qsizetype games,
                             const ReportsFilterState &filter);

// Metrics stored by name: the known ones, or the given defaults when none is known.
QList<StatKey> metricsFromNames(const QStringList &names, const QList<StatKey> &defaults);

} // namespace tessaly
