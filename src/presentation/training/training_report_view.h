#pragma once

#include "domain/models.h"

#include <functional>
#include <optional>

class QScrollArea;
class QWidget;

namespace tessaly {

class AppContext;

// The evolution report shown in place of the entry form; `onLaunch` returns to the form.
// `key` changes after every save, so the report loads again.
QWidget *buildTrainingReportView(AppContext &context, QWidget *host,
                                 const std::optional<Team> &team, int key,
                                 std::function<void()> onLaunch);

// The frameless scroll area a report page sits in; it fits `content` to its width and lets
// the screen's background show through.
QScrollArea *trainingReportScroll(QWidget *content);

} // namespace tessaly
