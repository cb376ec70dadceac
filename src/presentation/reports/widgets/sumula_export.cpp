#include "presentation/reports/widgets/sumula_export.h"

#include "presentation/kit/user_feedback.h"

#include <QPointer>
#include <QWidget>

namespace tessaly {

// The scoresheet document comes with the PDF documents; until then the export says so
// rather than pretending to have produced a file.
QCoro::Task<ExportOutcome> exportSumulaPdf(QWidget *context, AppContext &, SumulaExportData) {
    QPointer<QWidget> where(context);
    if (where) {
        AppToastOptions options;
        options.kind = AppToastKind::warn;
        showAppToast(where,
                     QStringLiteral("A súmula em PDF ainda não está disponível nesta versão."),
                     options);
    }
    co_return ExportOutcome::failed;
}

} // namespace tessaly
