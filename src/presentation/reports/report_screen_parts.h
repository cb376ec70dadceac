#pragma once

// What the player and the team report screens build alike: their frame, the notice shown
// while there is no team, the filter dialog's options, and the keys that tell them when a
// body must be built again.
#include "core/app_state/app_state.h"
#include "core/help/stats_glossary.h"
#include "core/server/server_data_state.h"
#include "presentation/reports/logic/reports_filter_state.h"
#include "presentation/reports/widgets/reports_filters.h"

#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class QVBoxLayout;
class QWidget;

namespace tessaly {

struct TrainingExerciseHandle;

// A synchronisation under way: the screens show their loading state meanwhile.
bool reportSyncRunning(const AppState &state);

// Fills `screen` with the shell bar over a fading host on the reports backdrop; the screen's
// bodies go into the returned layout.
QVBoxLayout *buildReportScreenFrame(QWidget *screen);

// With no team to report on: the server out of reach (a retry), or nothing finished yet
// (the way back home) with the screen's own words.
QWidget *reportNoTeamNotice(QWidget *screen, bool offline, const QString &emptyTitle,
                            const QString &emptyText, std::function<void()> onRetry);

// The filter dialog's options: the team's opponents and competitions, and the statistics
// and exercise rows, which do nothing once the screen is gone.
ReportsFiltersOptions reportFiltersOptions(QWidget *screen, const ServerDataState &data,
                                           std::optional<qint64> teamId,
                                           std::function<QString()> metricsSummary,
                                           std::function<QCoro::Task<>(QWidget *)> editMetrics,
                                           TrainingExerciseHandle &exerciseHandle);

} // namespace tessaly
