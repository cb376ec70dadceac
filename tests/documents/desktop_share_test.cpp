#include "kit/kit_fixture.h"
#include "presentation/documents/desktop_share_or_print.h"
#include "support/run_task.h"

#include <QFile>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

using namespace tessaly;
using tessaly::test::KitFixture;
using tessaly::test::runTask;

using DesktopShare = KitFixture;

namespace {

// The save dialog on screen, once it is there.
QFileDialog *saveDialog(QWidget *window) {
    QFileDialog *shown = nullptr;
    (void)QTest::qWaitFor(
        [&] {
            for (QFileDialog *d : window->findChildren<QFileDialog *>())
                if (d->isVisible()) shown = d;
            return shown != nullptr;
        },
        20000);
    return shown;
}

} // namespace

TEST_F(DesktopShare, SavesWhereTheUserChoseThenOpensTheViewer) {
    QTemporaryDir dir;
    struct Case {
        bool viewerOpens;
        ShareOutcome outcome;
    };
    for (const Case c :
         {Case{true, ShareOutcome::done}, Case{false, ShareOutcome::savedNotOpened}}) {
        // A new file each time: an existing one would first ask whether to replace it.
        const QString path = dir.filePath(c.viewerOpens ? QStringLiteral("relatorio_Leões.pdf")
                                                        : QStringLiteral("outro.pdf"));
        QList<QUrl> opened;
        DesktopShareOrPrint share([&](const QUrl &url) {
            opened.append(url);
            return c.viewerOpens;
        });
        auto task =
            share.share(home, QByteArray("%PDF-1.4 bytes"), QStringLiteral("relatorio_Leões.pdf"));
        QFileDialog *dialog = saveDialog(window.get());
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptSave);
        dialog->selectFile(path);
        static_cast<QDialog *>(dialog)->accept(); // as the Save button does
        const ShareResult result = runTask(std::move(task));
        EXPECT_EQ(result.outcome, c.outcome);
        // A file the viewer did not open is still there, and the answer says where.
        EXPECT_EQ(result.savedPath, c.viewerOpens ? QString() : path);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), QByteArray("%PDF-1.4 bytes"));
        EXPECT_EQ(opened, QList<QUrl>{QUrl::fromLocalFile(path)});
    }
}

TEST_F(DesktopShare, ClosingTheDialogIsACancelAndWritesNothing) {
    bool opened = false;
    DesktopShareOrPrint share([&](const QUrl &) { return opened = true; });
    auto task = share.share(home, QByteArray("%PDF"), QStringLiteral("x.pdf"));
    QFileDialog *dialog = saveDialog(window.get());
    ASSERT_NE(dialog, nullptr);
    // The suggestion is the file name in the documents folder.
    EXPECT_EQ(dialog->selectedFiles().value(0).section(u'/', -1), QStringLiteral("x.pdf"));
    dialog->reject();
    EXPECT_EQ(runTask(std::move(task)).outcome, ShareOutcome::cancelled);
    EXPECT_FALSE(opened);
}
