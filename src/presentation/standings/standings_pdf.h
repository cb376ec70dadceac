#pragma once

#include "presentation/documents/pdf_export.h"
#include "presentation/standings/logic/standings_engine.h"

#include <qcoro/qcorotask.h>

#include <optional>

class QWidget;

namespace tessaly {

class ShareOrPrint;

// The standings document of one competition and period, under
// "classificacao_<competition>.pdf". Failures are told by the export itself; the caller
// shows success only for `done`.
QCoro::Task<PdfExportOutcome> exportStandingsPdf(QWidget *context, ShareOrPrint *share,
                                                 StandingsData data, std::optional<DateTime> from,
                                                 std::optional<DateTime> to);

} // namespace tessaly
