/*
 * Shows a modal progress dialog with a sliding bar, builds a PDF on a pool thread, then hands the
 * bytes to the share layer and maps each result to an export outcome. runPdfExport opens the
 * dialog first and awaits the build. It closes the dialog as soon as the build returns, before any
 * toast, so the toast never sits under the dialog. The build never throws across threads: every
 * error comes back as text in a BuildResult. Build failures and hand-off failures are logged with
 * the file name and shown as red toasts here, so callers only act on the returned outcome.
 */
#include "presentation/documents/pdf_export.h"

#include "core/platform/share_or_print.h"
#include "core/theme/app_icons.h"
#include "presentation/kit/app_fonts.h"
#include "presentation/kit/app_modal.h"
#include "presentation/kit/app_paint.h"
#include "presentation/kit/app_style.h"
#include "presentation/kit/app_text.h"
#include "presentation/kit/user_feedback.h"

#include <QDebug>
#include <QFuture>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

#include <exception>

namespace tessaly {
namespace {

// An indeterminate bar 6 high with round ends: a stripe sliding along a track.
class IndeterminateBar final : public QWidget {
public:
    explicit IndeterminateBar(QWidget *parent = nullptr) : QWidget(parent) {
        setFixedHeight(6);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // Each 16 ms tick moves the phase one step through 90 steps and repaints, so one pass of
        // the stripe takes about 1.44 s and then starts again from the left.
        m_timer.setInterval(16);
        QObject::connect(&m_timer, &QTimer::timeout, this, [this] {
            m_phase = (m_phase + 1) % 90;
            update();
        });
        m_timer.start();
    }

protected:
    void paintEvent(QPaintEvent *) override {
        auto [t, p, box] = WidgetPainter(this);
        const QPainterPath track = roundedPath(box, 3);
        p.fillPath(track, t.subtleFill);
        // The stripe is 35% of the width and slides from fully off the left (x = -w at phase 0)
        // towards the right end. For width 200: w = 70, and phase 45 gives x = 270 × 0.5 − 70 =
        // 65.
        const double w = width() * 0.35;
        const double x = (width() + w) * (m_phase / 90.0) - w;
        // Clipping to the rounded track hides the parts of the stripe that are outside it at the
        // start and end of a pass, and keeps its ends rounded.
        p.setClipPath(track);
        const QPainterPath stripe = roundedPath(QRectF(x, 0, w, height()), 3);
        p.fillPath(stripe, t.accent);
    }

private:
    QTimer m_timer;
    int m_phase = 0;
};

// The widgets are made without parents; the layouts and setTitle/setContent put them in the
// dialog, and the caller gets the dialog alone.
QWidget *progressDialog() {
    auto *dialog = new AppAlertDialog();
    auto *title = new QWidget();
    auto *row = new QHBoxLayout(title);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    auto *icon = new QLabel(appGlyph(glyph::pictureAsPdf));
    icon->setTextFormat(Qt::PlainText);
    icon->setFont(appIconFont(22));
    QPalette palette = icon->palette();
    palette.setColor(QPalette::WindowText, AppTokensOf::tokens().accent);
    icon->setPalette(palette);
    row->addWidget(icon);
    row->addWidget(new AppText(QStringLiteral("Gerando o PDF…"), AppTextRole::titleLarge));
    row->addStretch();
    dialog->setTitle(title);
    auto *content = new QWidget();
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);
    column->addWidget(new AppText(
        QStringLiteral("Cartões, gráficos, jogos e a seção de treinos do período filtrado."),
        AppTextRole::bodyMedium, AppColor::textMuted));
    column->addWidget(new IndeterminateBar());
    dialog->setContent(content, QMargins(22, 0, 22, 24), false);
    dialog->setObjectName(QStringLiteral("pdfProgressDialog"));
    return dialog;
}

// The result of the pool-thread build. An empty error means success and the bytes are used;
// otherwise the bytes are ignored.
struct BuildResult {
    QByteArray bytes;
    QString error;
};

} // namespace

QCoro::Task<PdfExportOutcome> runPdfExport(PdfExportContext context,
                                           std::function<QByteArray(const PdfFontSet &)> build,
                                           QString fileName) {
    // A screen that has gone asks for nothing any more.
    if (!context.screen) co_return PdfExportOutcome::cancelled;
    // The route is opened with a callback that ignores its result, because the dialog has no
    // choices; it is only closed by closeProgress.
    QPointer<AppModalRoute> progress =
        detail::openModalRoute(context.screen, false, [](std::any) {});
    detail::presentModal(progress, progressDialog());
    // The QPointer is null once the route is destroyed, and the closing check keeps a route that
    // is already going away from being dismissed twice.
    const auto closeProgress = [&progress] {
        if (progress && !progress->isClosing()) progress->dismiss();
    };
    // After the await the screen may be gone, so the toast is skipped rather than shown with no
    // parent screen.
    const auto warn = [&context](const QString &message) {
        if (!context.screen) return;
        AppToastOptions options;
        options.kind = AppToastKind::bad;
        showAppToast(context.screen, message, options);
    };

    // The fonts are loaded on the calling thread and copied into the lambda together with `build`.
    // The pool thread then works only on its own copies.
    const PdfFontSet fonts = loadPdfFontSet();
    // The document is drawn on a pool thread from the copies `build` holds, so the dialog
    // keeps moving however long the history is.
    QFuture<BuildResult> future = QtConcurrent::run([build, fonts]() -> BuildResult {
        // Every exception, standard or not, is caught here and turned into error text, so nothing
        // escapes through the future into the coroutine.
        try {
            QByteArray bytes = build(fonts);
            // A build that returns no bytes counts as a failure, the same as a throw.
            if (bytes.isEmpty()) return {{}, QStringLiteral("documento vazio")};
            return {bytes, {}};
        } catch (const std::exception &e) {
            return {{}, QString::fromUtf8(e.what())};
        } catch (...) {
            return {{}, QStringLiteral("erro desconhecido")};
        }
    });
    const BuildResult built = co_await future;
    // The dialog is closed on every path once the build is back, success or failure, before any
    // toast or share sheet appears.
    closeProgress();
    if (!built.error.isEmpty()) {
        qDebug().noquote() << QStringLiteral("PDF: falha ao gerar ") + fileName +
                                  QStringLiteral(": ") + built.error;
        warn(kPdfBuildFailedMessage);
        co_return PdfExportOutcome::failed;
    }

    // Starts as a failure with its own message, so a context without a share layer ends in the
    // hand-off failure toast and the `failed` outcome.
    ShareResult shared{
        ShareOutcome::failed, QStringLiteral("nenhum serviço para entregar o PDF"), {}};
    if (context.share) {
        auto handOff = context.share->share(context.screen.data(), built.bytes, fileName);
        shared = co_await handOff;
    }
    // The file exists but could not be opened. This gets a longer warning toast naming the saved
    // path, instead of the failure toast, and its own outcome.
    if (shared.outcome == ShareOutcome::savedNotOpened) {
        qDebug().noquote() << QStringLiteral("PDF: salvo sem abrir ") + fileName +
                                  QStringLiteral(": ") + shared.error;
        if (context.screen) {
            AppToastOptions options;
            options.kind = AppToastKind::warn;
            options.durationMs = kPdfSavedToastMs;
            showAppToast(context.screen, pdfSavedNotOpenedMessage(shared.savedPath), options);
        }
        co_return PdfExportOutcome::savedNotOpened;
    }
    if (shared.outcome == ShareOutcome::failed) {
        qDebug().noquote() << QStringLiteral("PDF: falha ao entregar ") + fileName +
                                  QStringLiteral(": ") + shared.error;
        warn(kPdfHandOffFailedMessage);
        co_return PdfExportOutcome::failed;
    }
    // Only `done` reports success. Any other remaining share outcome is treated as the user
    // backing out.
    co_return shared.outcome == ShareOutcome::done ? PdfExportOutcome::done
                                                   : PdfExportOutcome::cancelled;
}

} // namespace tessaly
