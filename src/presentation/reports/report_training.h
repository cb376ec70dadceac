#pragma once

#include "domain/date_time.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

class QWidget;

namespace tessaly {

class AppContext;

// The training part of a report. The reports area does not include the training area: the
// composition root that knows both (home) hands the screens a factory of this, and each
// screen keeps one for the sections it shows and its filter dialog.
class ReportTraining {
public:
    virtual ~ReportTraining() = default;
    // The section shown under "Treinos": the team's sessions, or one athlete's, over the
    // report's period (none: all of them).
    virtual QWidget *buildSection(qint64 teamId, std::optional<qint64> playerId,
                                  const std::optional<std::pair<DateTime, DateTime>> &period) = 0;
    // The filter dialog's exercise row, there once a built section has bound itself to it.
    virtual bool hasExerciseChoice() const = 0;
    virtual QString exerciseSummary() const = 0;
    virtual QCoro::Task<> editExercise(QWidget *context) = 0;
};

// An empty factory leaves the training section out of the reports.
using ReportTrainingFactory = std::function<std::unique_ptr<ReportTraining>(AppContext &)>;

} // namespace tessaly
