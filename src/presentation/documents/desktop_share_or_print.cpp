/*
 * Saves a PDF byte array on the desktop: share() asks for a path in a save dialog, writes the
 * bytes through QSaveFile, then opens the file with the viewer function. The dialog's end is
 * awaited through DialogWait and DialogAwaiter, which share one state, so either the dialog's
 * finished signal or its destroyed signal resumes the coroutine exactly once. Each exit returns a
 * ShareResult telling cancelled, failed, saved but not opened, or done.
 */
#include "presentation/documents/desktop_share_or_print.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QPointer>
#include <QSaveFile>
#include <QStandardPaths>
#include <QUrl>
#include <QWidget>

#include <coroutine>
#include <memory>
#include <optional>

namespace tessaly {
namespace {

// The end of a dialog, awaited through a named awaiter: QCoro's signal awaiter is a
// temporary inside its own co_await, which GCC 12 destroys early, dropping the connection.
struct DialogWait {
    std::optional<int> result;
    std::coroutine_handle<> waiter;

    // The first result wins, and a later call, such as destroyed after finished, is ignored. The
    // waiter is cleared before resuming, so the coroutine resumes at most once, and not at all if
    // nothing awaits yet.
    void finish(int result) {
        if (this->result) return;
        this->result = result;
        if (auto h = std::exchange(waiter, {})) h.resume();
    }
};

struct DialogAwaiter {
    std::shared_ptr<DialogWait> wait;
    // If the dialog ended before co_await, the coroutine does not suspend.
    bool await_ready() const noexcept { return wait->result.has_value(); }
    void await_suspend(std::coroutine_handle<> h) noexcept { wait->waiter = h; }
    int await_resume() { return *wait->result; }
};

} // namespace

// Without a viewer, the system's default handler for the file URL is used.
DesktopShareOrPrint::DesktopShareOrPrint(Viewer viewer) : m_viewer(std::move(viewer)) {
    if (!m_viewer) m_viewer = [](const QUrl &url) { return QDesktopServices::openUrl(url); };
}

QCoro::Task<ShareResult> DesktopShareOrPrint::share(QObject *context, QByteArray bytes,
                                                    QString fileName) {
    QWidget *parent = nullptr;
    // The dialog is parented to the top-level window of a widget context; any other context gives
    // it no parent.
    if (auto *widget = qobject_cast<QWidget *>(context)) parent = widget->window();
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    QPointer<QFileDialog> dialog =
        new QFileDialog(parent, QStringLiteral("Salvar PDF"), QDir(folder).filePath(fileName),
                        QStringLiteral("PDF (*.pdf)"));
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setDefaultSuffix(QStringLiteral("pdf"));
    // The dialog deletes itself when closed, which is why it is held through QPointer.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // Shared by both connections and the awaiter, so the state lives on whichever of them goes
    // first.
    auto wait = std::make_shared<DialogWait>();
    QObject::connect(dialog, &QDialog::finished, dialog, [wait](int r) { wait->finish(r); });
    // A dialog closed with its window never finishes: that is a cancel.
    QObject::connect(dialog, &QObject::destroyed, [wait] { wait->finish(QDialog::Rejected); });
    dialog->open();
    DialogAwaiter awaiter{wait};
    const int accepted = co_await awaiter;
    // A dialog already gone yields no files and so counts as cancelled.
    const QStringList chosen = dialog ? dialog->selectedFiles() : QStringList();
    if (dialog) dialog->deleteLater();
    if (accepted != QDialog::Accepted || chosen.isEmpty())
        co_return ShareResult{ShareOutcome::cancelled, {}, {}};
    const QString path = chosen.first();

    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves the chosen path as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        co_return ShareResult{
            ShareOutcome::failed, path + QStringLiteral(": ") + file.errorString(), {}};
    // The file is saved either way, so a viewer that fails still reports the path.
    if (!m_viewer(QUrl::fromLocalFile(path)))
        co_return ShareResult{ShareOutcome::savedNotOpened,
                              path + QStringLiteral(": o visualizador de PDF não abriu"), path};
    co_return ShareResult{ShareOutcome::done, {}, {}};
}

} // namespace tessaly
