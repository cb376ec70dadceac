/*
 * Drives choosing a picture: a source dialog, then either a file read on a worker or the clipboard
 * picture encoded to PNG, then a crop dialog. In that dialog, CropView decodes the bytes off the
 * UI thread and lets the user pan and zoom the picture under a fixed crop area. After every await,
 * runPictureChoice checks `caller` again, because the widget may be gone when the coroutine
 * resumes. CropView keeps m_scale, m_minScale and m_origin consistent: clampPlacement keeps the
 * crop area covered, and setSide rescales all three together. Decoding, cropping and encoding run
 * through QtConcurrent and return to the view through future.then, guarded by a QPointer.
 */
#include "presentation/home/picture_choice.h"

#include "core/theme/app_icons.h"
#include "presentation/home/home_kit.h"
#include "presentation/home/logic/home_rules.h"
#include "presentation/home/logic/picture_store.h"
#include "presentation/kit/app_dialog_kit.h"
#include "presentation/kit/app_style.h"
#include "presentation/kit/app_widgets.h"
#include "presentation/kit/user_feedback.h"

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

#include <cmath>

namespace tessaly::home {

// The two rows close the modal with "file" or "paste"; runPictureChoice compares only against
// "file", so any other value takes the clipboard path.
QCoro::Task<std::optional<QString>> showPhotoSourceDialog(QWidget *context, QString title) {
    auto builder = [title, context](const AppModal<QString> &modal) {
        auto *dialog = new AppAlertDialog();
        dialog->setObjectName(QStringLiteral("photoSourceDialog"));
        dialog->setTitle(new AppModalTitle(title, QStringLiteral("De onde vem a imagem?")));
        auto *body = new QWidget();
        followModalBodyWidth(body, context);
        auto *l = new QVBoxLayout(body);
        l->setContentsMargins(0, 0, 0, 0);
        l->setSpacing(7);
        auto *file = new AppModalRow(glyph::folderOpen, QStringLiteral("Escolher um arquivo"),
                                     QStringLiteral("Imagens do computador"), false, true,
                                     [modal] { modal.close(QStringLiteral("file")); });
        file->setObjectName(QStringLiteral("sourceFile"));
        auto *paste = new AppModalRow(glyph::contentPaste, QStringLiteral("Colar imagem"),
                                      QStringLiteral("Da área de transferência"), false, true,
                                      [modal] { modal.close(QStringLiteral("paste")); });
        paste->setObjectName(QStringLiteral("sourcePaste"));
        l->addWidget(file);
        l->addWidget(paste);
        dialog->setContent(body);
        dialog->addAction(new DialogTextButton(QStringLiteral("Cancelar"), DialogButtonStyle::ghost,
                                               [modal] { modal.dismiss(); }));
        return dialog;
    };
    QCoro::Task<std::optional<QString>> choosing = showAppModal<QString>(context, builder);
    std::optional<QString> choice = co_await choosing;
    co_return choice;
}

QImage pasteboardPicture() {
    const QClipboard *clipboard = QGuiApplication::clipboard();
    if (!clipboard) return {};
    const QMimeData *mime = clipboard->mimeData();
    if (!mime || !mime->hasImage()) return {};
    // When the image data cannot be converted to a QImage, the cast yields a null image, which the
    // caller treats as an empty clipboard.
    return qvariant_cast<QImage>(mime->imageData());
}

QByteArray encodePng(const QImage &image) {
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    // A failed encoding gives empty bytes, which runPictureChoice also reports as an empty
    // clipboard.
    if (!image.save(&buffer, "PNG")) return {};
    return png;
}

// ---- Crop view ----

CropView::CropView(const QByteArray &bytes, bool isCircle, double side, QWidget *parent)
    : QWidget(parent), m_side(side), m_isCircle(isCircle) {
    setFixedSize(int(side), int(side));
    setCursor(Qt::OpenHandCursor);
    // Decoding a large photo takes a while; nothing is drawn until it is ready.
    QPointer<CropView> self(this);
    QFuture<QImage> future = QtConcurrent::run([bytes] { return decodePictureBytes(bytes); });
    future.then(this, [self](QImage picture) {
        if (!self) return;
        self->m_picture = std::move(picture);
        if (!self->m_picture.isNull()) {
            const QRectF area = self->cropArea();
            const QSizeF size = self->m_picture.size();
            // The smallest scale is chosen so the picture still covers the crop area. With side
            // 300, the area is 240×240 at inset 30; a 1200×800 picture gives max(0.2, 0.3) = 0.3,
            // so it is shown at 360×240 with its origin at (150,150) − (180,120) = (−30, 30).
            self->m_minScale = std::max(area.width() / size.width(), area.height() / size.height());
            self->m_scale = self->m_minScale;
            self->m_origin = area.center() - QPointF(size.width() * self->m_scale / 2,
                                                     size.height() * self->m_scale / 2);
        }
        self->update();
        // ok is false when the bytes did not decode within the limit; the view then only paints
        // its background.
        emit self->decoded(!self->m_picture.isNull());
    });
}

// The crop area is a fixed fraction of the side, so scaling the scale, the floor and the origin by
// the same k keeps the same part of the picture under the area. A non-positive or unchanged side
// is ignored.
void CropView::setSide(double side) {
    if (side == m_side || side <= 0) return;
    const double k = side / m_side;
    m_side = side;
    m_scale *= k;
    m_minScale *= k;
    m_origin *= k;
    setFixedSize(int(side), int(side));
    update();
}

QRectF CropView::cropArea() const {
    // The area is inset by 10% of the side on every edge: side 300 gives (30, 30, 240×240).
    const double inset = m_side * 0.1;
    return QRectF(inset, inset, m_side - 2 * inset, m_side - 2 * inset);
}

QRectF CropView::cropAreaInPicture() const {
    const QRectF area = cropArea();
    // Maps view coordinates back to picture pixels. With origin (−30, 30) and scale 0.3, the area
    // (30, 30, 240×240) becomes (200, 0, 800×800).
    return QRectF((area.topLeft() - m_origin) / m_scale, area.size() / m_scale);
}

void CropView::crop() {
    if (m_picture.isNull()) {
        emit cropped({});
        return;
    }
    // The picture and area are copied before the worker starts, so the worker never touches the
    // view's members.
    const QImage picture = m_picture;
    const QRectF area = cropAreaInPicture();
    QPointer<CropView> self(this);
    QFuture<QByteArray> future =
        QtConcurrent::run([picture, area] { return cropToPng(picture, area); });
    future.then(this, [self](QByteArray png) {
        // If the view is gone, no signal is emitted and the dialog keeps waiting for the user.
        if (self) emit self->cropped(png);
    });
}

void CropView::clampPlacement() {
    // Zoom never goes below the scale at which the picture covers the crop area.
    m_scale = std::max(m_scale, m_minScale);
    const QRectF area = cropArea();
    const QSizeF shown = QSizeF(m_picture.size()) * m_scale;
    // The picture always covers the crop area.
    m_origin.setX(std::clamp(m_origin.x(), area.right() - shown.width(), area.left()));
    m_origin.setY(std::clamp(m_origin.y(), area.bottom() - shown.height(), area.top()));
}

void CropView::mousePressEvent(QMouseEvent *event) {
    // The press point becomes the reference that each move is measured from.
    m_lastDrag = event->position();
    setCursor(Qt::ClosedHandCursor);
}

void CropView::mouseMoveEvent(QMouseEvent *event) {
    // Only a left-button drag moves the picture, and only once it is decoded.
    if (!(event->buttons() & Qt::LeftButton) || m_picture.isNull()) return;
    m_origin += event->position() - m_lastDrag;
    m_lastDrag = event->position();
    clampPlacement();
    update();
}

void CropView::wheelEvent(QWheelEvent *event) {
    if (m_picture.isNull()) return;
    // One wheel notch is 120 units and zooms by 5%. The power handles fractional deltas and
    // zooming out: −1 notch gives 1/1.05.
    const double steps = event->angleDelta().y() / 120.0;
    const double factor = std::pow(1.0 + 0.05, steps);
    const QPointF anchor = event->position();
    const double next = std::max(m_minScale, m_scale * factor);
    // Scaling the origin's offset from the cursor by the zoom ratio keeps the picture point under
    // the cursor in place.
    m_origin = anchor - (anchor - m_origin) * (next / m_scale);
    m_scale = next;
    clampPlacement();
    update();
    event->accept();
}

void CropView::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.fillRect(rect(), AppTokensOf::tokens().surfaceContainer);
    if (m_picture.isNull()) return;
    p.drawImage(QRectF(m_origin, QSizeF(m_picture.size()) * m_scale), m_picture);
    QPainterPath outside;
    outside.addRect(QRectF(rect()));
    QPainterPath hole;
    if (m_isCircle)
        hole.addEllipse(cropArea());
    else
        hole.addRect(cropArea());
    // The outer rect minus the circle or square hole darkens everything outside the crop area with
    // a translucent fill.
    p.fillPath(outside.subtracted(hole), QColor(0x06, 0x0A, 0x12, 140));
}

QCoro::Task<std::optional<QByteArray>>
showAvatarCropDialog(QWidget *context, QByteArray initialBytes, bool isCircle) {
    // Without a window to measure, an 800-wide window is assumed for the square's side.
    const double windowWidth = context && context->window() ? context->window()->width() : 800;
    const double side = cropSide(windowWidth);
    auto builder = [initialBytes, isCircle, side, context](const AppModal<QByteArray> &modal) {
        auto *dialog = new AppAlertDialog();
        dialog->setObjectName(QStringLiteral("cropDialog"));
        dialog->setTitle(new AppModalTitle(isCircle ? QStringLiteral("Ajustar foto")
                                                    : QStringLiteral("Ajustar logo")));
        auto *view = new CropView(initialBytes, isCircle, side);
        view->setObjectName(QStringLiteral("cropView"));
        // The square follows the window's width while the dialog is open.
        followWindowWidth(
            view, context, [](double width) { return int(cropSide(width)); },
            [view](int width) { view->setSide(width); });
        dialog->setContent(view, QMargins(22, 0, 22, 20), false);
        // Shared between the button and the signal handler. It blocks a second crop while one runs
        // and ignores `cropped` signals the button did not start; an empty result clears it so the
        // user can try again.
        auto cropping = std::make_shared<bool>(false);
        QObject::connect(view, &CropView::cropped, view, [modal, cropping](const QByteArray &png) {
            if (!*cropping) return;
            if (png.isEmpty()) {
                *cropping = false;
                return;
            }
            modal.close(png);
        });
        dialog->addAction(new DialogTextButton(QStringLiteral("Cancelar"), DialogButtonStyle::ghost,
                                               [modal] { modal.dismiss(); }));
        auto *done = new PrimaryButton(QStringLiteral("Concluir recorte"), [view, cropping] {
            if (*cropping) return;
            *cropping = true;
            view->crop();
        });
        done->setObjectName(QStringLiteral("cropDone"));
        dialog->addAction(done);
        return dialog;
    };
    QCoro::Task<std::optional<QByteArray>> cropping =
        showAppModal<QByteArray>(context, builder, false);
    std::optional<QByteArray> png = co_await cropping;
    co_return png;
}

QCoro::Task<PictureChoice> runPictureChoice(PictureFilePicker picker, QPointer<QWidget> caller,
                                            QString title, bool isCircle) {
    PictureChoice none;
    // The caller may already be gone before anything is shown.
    if (!caller) co_return none;
    QCoro::Task<std::optional<QString>> source = showPhotoSourceDialog(caller, title);
    const std::optional<QString> choice = co_await source;
    if (!caller || !choice) co_return none;
    QByteArray bytes;
    if (*choice == QStringLiteral("file")) {
        QCoro::Task<std::optional<QString>> picking = picker(caller);
        const std::optional<QString> path = co_await picking;
        // An empty path counts as a cancelled pick.
        if (!caller || !path || path->isEmpty()) co_return none;
        // A picture file may be tens of megabytes: read on a worker.
        QFuture<PictureFileRead> reading =
            QtConcurrent::run([file = *path] { return readPictureFile(file); });
        const PictureFileRead read = co_await reading;
        if (!caller) co_return none;
        // A refused file is reported with a toast and yields nothing.
        if (read.refusal) {
            showAppToast(caller, *read.refusal,
                         AppToastOptions{.action = std::nullopt, .kind = AppToastKind::bad});
            co_return none;
        }
        bytes = read.bytes;
    } else {
        // The clipboard is read here, on the UI thread; the encoding runs on a worker.
        const QImage pasted = pasteboardPicture();
        // An empty clipboard is reported as its own outcome, so the caller can tell it apart from
        // a cancel.
        if (pasted.isNull()) co_return PictureChoice{PictureOutcome::emptyClipboard, {}};
        QFuture<QByteArray> encoding = QtConcurrent::run([pasted] { return encodePng(pasted); });
        bytes = co_await encoding;
        if (bytes.isEmpty()) co_return PictureChoice{PictureOutcome::emptyClipboard, {}};
    }
    // A file that was empty or unreadable arrives here with empty bytes and ends the choice.
    if (bytes.isEmpty() || !caller) co_return none;
    QCoro::Task<std::optional<QByteArray>> cropping = showAvatarCropDialog(caller, bytes, isCircle);
    const std::optional<QByteArray> png = co_await cropping;
    // An empty PNG from the dialog counts as no picture.
    if (!caller || !png || png->isEmpty()) co_return none;
    co_return PictureChoice{PictureOutcome::cropped, *png};
}

// ---- Busy overlay ----

} // namespace tessaly::home
