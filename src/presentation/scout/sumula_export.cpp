/*
 * Builds a game scoresheet PDF and exports it. The widget overload wraps its widget and the app's
 * share-or-print service into a PdfExportContext. The other overload names the file and hands
 * runPdfExport a builder that makes the document from the fonts it receives.
 */
#include "presentation/scout/sumula_export.h"

#include "core/app_context.h"
#include "presentation/scout/logic/sumula_document.h"

#include <QPointer>
#include <QWidget>

namespace tessaly {

QCoro::Task<PdfExportOutcome> exportSumulaPdf(PdfExportContext context, SumulaExportData data) {
    // The name is taken before `data` moves into the builder below.
    const QString fileName = sumulaFileName(data);
    auto task = runPdfExport(
        context,
        [data = std::move(data)](const PdfFontSet &fonts) {
            return buildSumulaDocument(data, fonts);
        },
        fileName);
    co_return co_await task;
}

QCoro::Task<ExportOutcome> exportSumulaPdf(QWidget *context, AppContext &app,
                                           SumulaExportData data) {
    PdfExportContext where{QPointer<QWidget>(context), app.shareOrPrint()};
    auto task = exportSumulaPdf(where, std::move(data));
    co_return co_await task;
}

} // namespace tessaly
