#include "presentation/reports/widgets/pdf_export.h"

#include "presentation/kit/user_feedback.h"

#include <QDebug>

namespace tessaly {

// The report documents are not drawn yet: the export says so as a failure would, and the
// screens show no success.
namespace {
PdfExportResult notAvailable(QWidget *context, QString what) {
    qDebug().noquote() << QStringLiteral("PDF: ") + what + QStringLiteral(" ainda não disponível");
    AppToastOptions options;
    options.kind = AppToastKind::bad;
    showAppToast(context, QStringLiteral("Não deu para gerar o PDF. Tente de novo em instantes."),
                 options);
    return PdfExportResult::failed;
}
} // namespace

QCoro::Task<PdfExportResult> exportTeamReportPdf(QWidget *context, ServerDataState, QList<StatKey>,
                                                 QList<PlayerGameStats>, QList<Game>, Team) {
    co_return notAvailable(context, QStringLiteral("relatório do time"));
}

QCoro::Task<PdfExportResult> exportPlayerReportPdf(QWidget *context, QList<Game>,
                                                   QList<PlayerGameStats>, PdfComparisonMode,
                                                   QList<StatKey>, QList<Game>, QString,
                                                   std::optional<qint64>, QList<PlayerGameStats>,
                                                   qint64, QString, QList<Team>) {
    co_return notAvailable(context, QStringLiteral("relatório do atleta"));
}

} // namespace tessaly
