#pragma once

#include <qcoro/qcorotask.h>

#include <optional>

class QWidget;

namespace tessaly {

class AppContext;

// Lists the teams (favourites marked) with `initialTeamId` selected and yields the chosen
// team's id; none at once without teams, none when dismissed.
QCoro::Task<std::optional<qint64>> showTeamPickerDialog(QWidget *context, AppContext &app,
                                                        std::optional<qint64> initialTeamId,
                                                        bool forReport = false);

} // namespace tessaly
