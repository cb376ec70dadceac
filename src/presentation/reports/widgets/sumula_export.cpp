#include "presentation/reports/widgets/sumula_export.h"

#include "core/app_context.h"
#include "presentation/documents/pdf_export.h"

#include <QPointer>
#include <QWidget>

namespace tessaly {

QCoro::Task<ExportOutcome> exportSumulaPdf(QWidget *context, AppContext &app,
                                           SumulaExportData data) {
    PdfExportContext where{QPointer<QWidget>(context), app.shareOrPrint()};
    auto task = exportSumulaPdf(where, std::move(data));
    co_return co_await task;
}

} // namespace tessaly
