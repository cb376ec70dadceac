#pragma once

#include "core/help/stats_glossary.h"
#include "domain/models.h"
#include "presentation/reports/logic/report_kit_logic.h"
#include "presentation/reports/widgets/reports_utils.h"

#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

class QWidget;

namespace tessaly {

// The dialog of one statistic over the report's games: what it means, its value, its
// trend and the numbers behind it. Does not wait for the dialog.
void showStatDetailDialog(QWidget *context, const QString &valueText, StatKey key,
                          const QList<PlayerGameStats> &lines, char32_t trendIcon,
                          const QString &trendText, const QString &rankLabel = {},
                          const QString &rankSubtitle = {});

// One game of a player; nothing without the player's line.
void showPlayerGameDetailDialog(QWidget *context, const QString &opponentName,
                                std::optional<qint64> opponentScore, std::optional<qint64> ownScore,
                                const QList<StatKey> &metrics, const Game &game,
                                const std::optional<PlayerGameStats> &stats);

// One game of the team over all its lines.
void showGameDetailDialog(QWidget *context, const QString &opponentName,
                          std::optional<qint64> opponentScore, std::optional<qint64> ownScore,
                          const QList<StatKey> &metrics, const Game &game,
                          const QList<PlayerGameStats> &lines);

// "Configurar métricas": ticks the statistics and switches the charts; none when cancelled.
QCoro::Task<std::optional<MetricsConfigResult>>
showReportMetricsConfigDialog(QWidget *context, QList<StatKey> available, QList<StatKey> selected,
                              bool showEvolutionChart, bool showRadarChart = true,
                              bool showRadarOption = false);

} // namespace tessaly
