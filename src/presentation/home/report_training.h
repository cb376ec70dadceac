#pragma once

#include "presentation/reports/report_training.h"

namespace tessaly {

// The training section the report screens show, built here where both areas are known.
ReportTrainingFactory reportTrainingFactory();

} // namespace tessaly
