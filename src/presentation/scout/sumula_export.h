#pragma once

#include "presentation/documents/pdf_export.h"
#include "presentation/scout/logic/sumula_export_data.h"

#include <qcoro/qcorotask.h>

class QWidget;

namespace tessaly {

class AppContext;

// Builds the game scoresheet of `data` and hands it to the share-or-print service, showing
// its own progress and reporting its own failure.
QCoro::Task<ExportOutcome> exportSumulaPdf(QWidget *context, AppContext &app,
                                           SumulaExportData data);

// The same for a caller that already holds the export context.
QCoro::Task<PdfExportOutcome> exportSumulaPdf(PdfExportContext context, SumulaExportData data);

} // namespace tessaly
