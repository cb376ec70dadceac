#pragma once

#include "core/help/stats_glossary.h"
#include "core/theme/app_tokens.h"
#include "domain/date_time.h"
#include "domain/models.h"
#include "presentation/kit/logic/chart_series.h"
#include "presentation/kit/logic/date_range_logic.h"
#include "presentation/kit/logic/stat_tile_layout.h"
#include "presentation/reports/logic/reports_filter_state.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace tessaly {

// The active-filter chips of a report, in their fixed order.
enum class FilterChipKind { lastGames, dates, opponent, competition };
struct FilterChipText {
    FilterChipKind kind;
    QString label;
    friend bool operator==(const FilterChipText &, const FilterChipText &) = default;
};
QList<FilterChipText> activeFilterChipTexts(const ReportsFilterState &filter);
// The filter without the field(s) of one chip.
ReportsFilterState withoutFilterChip(const ReportsFilterState &filter, FilterChipKind kind);

// The letter and colours of a result seal.
struct ResultSealLook {
    QString letter;
    AppColor fill;
    AppColor ink;
};
ResultSealLook resultSealLook(const QString &result);

// The depth of the edge fades of a scroll area, as a fraction of its height.
double fadingScrollFraction(double height);

// "5 de 6 marcadas", "Todas as 6", "Nenhuma disponível".
QString metricsSummaryText(const QList<StatKey> &available, const QList<StatKey> &chosen);

// Statistics with any data in the lines, in key order.
QList<StatKey> detectAvailableMetrics(const QList<PlayerGameStats> &lines);

// One labelled value of a statistic's breakdown.
struct StatBreakdownLine {
    QString label;
    QString value;
    friend bool operator==(const StatBreakdownLine &, const StatBreakdownLine &) = default;
};
QList<StatBreakdownLine> buildStatBreakdown(StatKey key, const QList<PlayerGameStats> &lines);
// Average, best and worst game of a counting statistic over two games or more.
QList<StatBreakdownLine> statAggregateLines(StatKey key, const QList<PlayerGameStats> &lines);

// The two tables of a game's detail: the percentages and the full data, each label once.
struct GameDetailTables {
    QList<StatBreakdownLine> percentages;
    QList<StatBreakdownLine> fullData;
};
GameDetailTables gameDetailTables(const QList<StatKey> &metrics,
                                  const QList<PlayerGameStats> &lines);

// The glossary code of a key, or its name.
QString statCodeOf(StatKey key);

} // namespace tessaly
