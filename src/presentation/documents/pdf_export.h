#pragma once

#include "presentation/documents/export_outcome.h"
#include "presentation/documents/logic/pdf_kit.h"

#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <utility>

namespace tessaly {

class ShareOrPrint;

// How an export ended: the caller shows success only on `done`; the export has already
// shown its own failure toast.
using PdfExportOutcome = ExportOutcome;

// The screen that asks for a document and the layer that hands it to the user.
struct PdfExportContext {
    QPointer<QWidget> screen;
    ShareOrPrint *share = nullptr;
};

inline const QString kPdfBuildFailedMessage =
    QStringLiteral("Não deu para gerar o PDF. Tente de novo em instantes.");
inline const QString kPdfHandOffFailedMessage =
    QStringLiteral("O PDF foi gerado, mas este aparelho não conseguiu abri-lo.");

// Shows the progress dialog, builds the document off the UI thread (`build` runs on a pool
// thread with a copy of what it captured), closes the dialog and hands the bytes over.
// Failures are logged and shown as toasts here.
QCoro::Task<PdfExportOutcome> runPdfExport(PdfExportContext context,
                                           std::function<QByteArray(const PdfFontSet &)> build,
                                           QString fileName);

// `runPdfExport` for a document drawn over a cover picture: the pool thread also reads the
// cover named `coverFile` into `input.cover`, then `build(input, fonts)` makes the bytes.
template <typename Input, typename Build>
QCoro::Task<PdfExportOutcome> runCoveredPdfExport(PdfExportContext context, Input input,
                                                  QString coverFile, Build build,
                                                  QString fileName) {
    return runPdfExport(
        std::move(context),
        [input = std::move(input), coverFile = std::move(coverFile),
         build = std::move(build)](const PdfFontSet &fonts) mutable {
            input.cover = loadPdfCover(coverFile);
            return build(input, fonts);
        },
        std::move(fileName));
}

} // namespace tessaly
