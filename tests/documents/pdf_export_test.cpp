/*
 * Tests the PDF export flow, in which a builder produces the document bytes, a share layer
 * receives them, and the export reports a PdfExportOutcome and may show a toast.
 * exportTeamReportPdf and runPdfExport each return a task that the tests drive with runTask. A
 * CapturingShare records what was handed over and replays a chosen ShareResult. settle() is called
 * after each run so that toasts and modal dialogs reach their final state before they are checked.
 */
#include "core/platform/share_or_print.h"
#include "kit/kit_fixture.h"
#include "pdf_reader.h"
#include "presentation/documents/pdf_export.h"
#include "presentation/kit/app_modal.h"
#include "presentation/kit/user_feedback.h"
#include "presentation/reports/widgets/pdf_export.h"
#include "support/capturing_share.h"
#include "support/run_task.h"

#include <QThread>

#include <gtest/gtest.h>

#include <atomic>

using namespace tessaly;
using tessaly::test::CapturingShare;
using tessaly::test::KitFixture;
using tessaly::test::runTask;

namespace {

// Saved path whose folder and file name the savedNotOpened case expects to see, split apart, in
// its warning toast.
const QString kSavedAt = QStringLiteral("/home/treinador/Documentos/relatorio_Leões_Sub_17.pdf");

// What the desktop layer answers with `outcome`: a reason when it did not open the file,
// and where it saved it when it saved without opening.
ShareResult shareAnswer(ShareOutcome outcome) {
    // Only non-done answers carry the reason "sem visualizador", and only savedNotOpened carries
    // kSavedAt; failed therefore has a reason but no path.
    return ShareResult{
        outcome, outcome == ShareOutcome::done ? QString() : QStringLiteral("sem visualizador"),
        outcome == ShareOutcome::savedNotOpened ? kSavedAt : QString()};
}

// A toast that is leaving counts as none, so a previous case's hidden toast reads as an empty
// message.
QString shownToast(QWidget *home) {
    AppToast *toast = currentAppToast(home);
    return toast && !toast->isLeaving() ? toast->message() : QString();
}

// Same rule as shownToast, so done and cancelled expect std::nullopt rather than the kind of a
// fading toast.
std::optional<AppToastKind> shownKind(QWidget *home) {
    AppToast *toast = currentAppToast(home);
    return toast && !toast->isLeaving() ? std::optional<AppToastKind>(toast->kind()) : std::nullopt;
}

} // namespace

using PdfExport = KitFixture;

TEST_F(PdfExport, HandsTheBuiltDocumentOverAndReportsHowItEnded) {
    // Each row maps one share answer to the export outcome, toast text and toast kind it must
    // produce.
    const struct {
        ShareOutcome answer;
        PdfExportOutcome outcome;
        QString toast;
        std::optional<AppToastKind> kind;
    } cases[] = {
        {ShareOutcome::done, PdfExportOutcome::done, QString(), std::nullopt},
        {ShareOutcome::cancelled, PdfExportOutcome::cancelled, QString(), std::nullopt},
        {ShareOutcome::failed, PdfExportOutcome::failed,
         QStringLiteral("O PDF foi gerado, mas este aparelho não conseguiu abri-lo."),
         AppToastKind::bad},
        // Written but not opened: the coach learns where the file is, not that it failed.
        {ShareOutcome::savedNotOpened, PdfExportOutcome::savedNotOpened,
         QStringLiteral("O PDF foi salvo, mas este aparelho não conseguiu abri-lo. Ele está na "
                        "pasta /home/treinador/Documentos, com o nome "
                        "relatorio_Leões_Sub_17.pdf."),
         AppToastKind::warn},
    };
    for (const auto &c : cases) {
        // The previous case's toast is hidden first so it cannot be mistaken for this case's
        // result.
        if (AppToast *t = currentAppToast(home)) t->hideToast();
        settle();
        CapturingShare share(shareAnswer(c.answer));
        // The slash and space in the name must become underscores in the file name, and the name
        // must appear upper-cased in the PDF text.
        Team team{1, QStringLiteral("Leões/Sub 17"), std::nullopt};
        ServerDataState data;
        data.teams = {team};
        auto task = exportTeamReportPdf({home, &share}, data, {StatKey::pts}, {}, {}, team);
        EXPECT_EQ(runTask(std::move(task)), c.outcome);
        settle();
        // Exactly one hand-off per export, whatever the share layer answers.
        EXPECT_EQ(share.calls, 1);
        EXPECT_EQ(share.fileName, QStringLiteral("relatorio_Leões_Sub_17.pdf"));
        EXPECT_TRUE(share.bytes.startsWith("%PDF"));
        EXPECT_TRUE(
            tessaly::test::readPdf(share.bytes).text.contains(QStringLiteral("LEÕES/SUB 17")));
        EXPECT_EQ(shownToast(home), c.toast);
        EXPECT_EQ(shownKind(home), c.kind);
        // The progress dialog is gone whatever happened.
        EXPECT_TRUE(window->findChildren<AppModalRoute *>().isEmpty() ||
                    window->findChildren<AppModalRoute *>().first()->isClosing());
    }
}

// A builder that throws must end as failed before anything reaches the share layer.
TEST_F(PdfExport, ABuildThatFailsShowsTheBuildToastAndHandsNothingOver) {
    CapturingShare share(shareAnswer(ShareOutcome::done));
    auto task = runPdfExport(
        {home, &share},
        [](const PdfFontSet &) -> QByteArray { throw std::runtime_error("sem memória"); },
        QStringLiteral("relatorio_x.pdf"));
    EXPECT_EQ(runTask(std::move(task)), PdfExportOutcome::failed);
    settle();
    EXPECT_EQ(share.calls, 0);
    EXPECT_EQ(shownToast(home), kPdfBuildFailedMessage);

    // Without a hand-off layer nothing can be delivered: that is a failure, not a success.
    auto orphan = runPdfExport(
        {home, nullptr}, [](const PdfFontSet &f) { return PdfDocument(f, {}).finish(); },
        QStringLiteral("relatorio_x.pdf"));
    // A null share pointer yields failed with the hand-off message, not done.
    EXPECT_EQ(runTask(std::move(orphan)), PdfExportOutcome::failed);
    settle();
    EXPECT_EQ(shownToast(home), kPdfHandOffFailedMessage);
}

TEST_F(PdfExport, TheProgressDialogIsShownWhileTheDocumentIsBuilt) {
    CapturingShare share(shareAnswer(ShareOutcome::done));
    // Atomic because the builder lambda reads it on the worker while the test writes it here.
    std::atomic<bool> release = false;
    bool sawDialog = false;
    auto task = runPdfExport(
        {home, &share},
        [&](const PdfFontSet &f) {
            while (!release) QThread::yieldCurrentThread();
            return PdfDocument(f, {}).finish();
        },
        QStringLiteral("x.pdf"));
    // The task runs until it waits for the worker: the dialog is up and the UI thread free.
    settle();
    // Checked while the builder is still spinning, so the dialog must already be up during the
    // build.
    sawDialog = window->findChild<QWidget *>(QStringLiteral("pdfProgressDialog")) != nullptr;
    release = true;
    EXPECT_TRUE(sawDialog);
    // Once released, the builder finishes and the export completes as done.
    EXPECT_EQ(runTask(std::move(task)), PdfExportOutcome::done);
}
