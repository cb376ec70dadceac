#pragma once

#include "presentation/standings/standings_tab.h"

namespace tessaly {

class AppContext;

// The report screens the standings open, built here where both areas are known.
StandingsReportPages standingsReportPages(AppContext &context);

} // namespace tessaly
