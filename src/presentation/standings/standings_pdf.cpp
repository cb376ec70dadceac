/*
 * Builds the standings PDF for one competition and period through runPdfExport, whose builder
 * loads the cover and lays out the document with the fonts the export supplies.
 */
#include "presentation/standings/standings_pdf.h"

#include "presentation/standings/logic/standings_document.h"

#include <QPointer>

namespace tessaly {

QCoro::Task<PdfExportOutcome> exportStandingsPdf(QWidget *context, ShareOrPrint *share,
                                                 StandingsData data, std::optional<DateTime> from,
                                                 std::optional<DateTime> to) {
    StandingsDocumentInput input{std::move(data), from, to, pdfToday(), std::nullopt};
    // The name is read here, before input is moved into the builder's capture.
    const QString fileName = standingsDocumentFileName(input.data);
    PdfExportContext where{QPointer<QWidget>(context), share};
    auto task = runPdfExport(
        where,
        [input = std::move(input)](const PdfFontSet &fonts) mutable {
            input.cover = loadPdfCover(QStringLiteral("cover-pdf-team-dark.jpg"));
            return buildStandingsDocument(input, fonts);
        },
        fileName);
    co_return co_await task;
}

} // namespace tessaly
