#pragma once

#include <QByteArray>
#include <QImage>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class QFutureWatcherBase;

namespace tessaly::home {

// "file", "paste" or none.
QCoro::Task<std::optional<QString>> showPhotoSourceDialog(QWidget *context, QString title);

// The clipboard's picture, or a null image. UI thread only.
QImage pasteboardPicture();
// The picture as PNG bytes (empty when it cannot be encoded); safe on any thread.
QByteArray encodePng(const QImage &image);

// The crop view: the picture moved by dragging and zoomed by the wheel under a fixed square
// crop area, masked as a circle or a square; crops off the UI thread.
class CropView final : public QWidget {
    Q_OBJECT
public:
    CropView(const QByteArray &bytes, bool isCircle, double side, QWidget *parent = nullptr);
    bool isDecoded() const { return !m_picture.isNull(); }
    // The crop area in the view and in the picture's pixels.
    QRectF cropArea() const;
    QRectF cropAreaInPicture() const;
    double scale() const { return m_scale; }
    // Starts cropping; `cropped` follows with the PNG (empty when it failed).
    void crop();
    // Another side for the square (the window changed width): the picture keeps the part of
    // it under the crop area.
    void setSide(double side);
    QSize sizeHint() const override { return QSize(int(m_side), int(m_side)); }

signals:
    void decoded(bool ok);
    void cropped(QByteArray png);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    void clampPlacement();

    double m_side;
    bool m_isCircle;
    QImage m_picture;
    double m_scale = 1;
    double m_minScale = 1;
    QPointF m_origin; // the picture's top left in the view
    QPointF m_lastDrag;
};

// The crop dialog: PNG bytes, or none when cancelled.
QCoro::Task<std::optional<QByteArray>> showAvatarCropDialog(QWidget *context,
                                                            QByteArray initialBytes, bool isCircle);

// How a picture file is chosen: yields the chosen path or none.
using PictureFilePicker = std::function<QCoro::Task<std::optional<QString>>(QWidget *context)>;

enum class PictureOutcome { nothing, cropped, emptyClipboard };
struct PictureChoice {
    PictureOutcome outcome = PictureOutcome::nothing;
    QByteArray bytes;
};

// Source dialog, then the file (through `picker`) or the clipboard, then the
// crop dialog; stops with nothing as soon as `caller` is gone. A refused file is told with
// a toast and changes nothing.
QCoro::Task<PictureChoice> runPictureChoice(PictureFilePicker picker, QPointer<QWidget> caller,
                                            QString title, bool isCircle);

} // namespace tessaly::home
