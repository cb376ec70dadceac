#pragma once

#include "domain/models.h"

#include <functional>
#include <optional>

class QWidget;

namespace tessaly {

class AppContext;

// The evolution report shown in place of the entry form; `onLaunch` returns to the form.
// `key` changes after every save, so the report loads again.
QWidget *buildTrainingReportView(AppContext &context, QWidget *host,
                                 const std::optional<Team> &team, int key,
                                 std::function<void()> onLaunch);

} // namespace tessaly
