#include "presentation/documents/desktop_share_or_print.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QPointer>
#include <QSaveFile>
#include <QStandardPaths>
#include <QUrl>
#include <QWidget>

#include <qcoro/qcorosignal.h>

namespace tessaly {

QCoro::Task<ShareResult> DesktopShareOrPrint::share(QObject *context, QByteArray bytes,
                                                    QString fileName) {
    QWidget *parent = nullptr;
    if (auto *widget = qobject_cast<QWidget *>(context)) parent = widget->window();
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    QPointer<QFileDialog> dialog =
        new QFileDialog(parent, QStringLiteral("Salvar PDF"), QDir(folder).filePath(fileName),
                        QStringLiteral("PDF (*.pdf)"));
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setDefaultSuffix(QStringLiteral("pdf"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
    auto finished = qCoro(dialog.data(), &QFileDialog::finished);
    const int accepted = co_await finished;
    if (!dialog || accepted != QDialog::Accepted || dialog->selectedFiles().isEmpty())
        co_return ShareResult{ShareOutcome::cancelled, {}};
    const QString path = dialog->selectedFiles().first();

    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        co_return ShareResult{ShareOutcome::failed,
                              path + QStringLiteral(": ") + file.errorString()};
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(path)))
        co_return ShareResult{ShareOutcome::failed,
                              path + QStringLiteral(": o visualizador de PDF não abriu")};
    co_return ShareResult{ShareOutcome::done, {}};
}

} // namespace tessaly
