#include "presentation/kit/image_decode_cache.h"

#include <QCache>
#include <QDateTime>
#include <QFileInfo>
#include <QImageReader>
#include <QMutex>
#include <QPointer>
#include <QWidget>
#include <QtConcurrent/QtConcurrentRun>

#include <cmath>

namespace tessaly {

namespace {
// Beyond this a picture is not a logo or a photo but a decoding bomb.
constexpr qint64 kMaxSourcePixels = 120'000'000;
} // namespace

int imageCacheExtentForLogicalSize(double logical, double devicePixelRatio) {
    const double pixels = std::round(logical * devicePixelRatio);
    if (!(pixels >= 1)) return 1; // also catches NaN
    return static_cast<int>(std::min(pixels, 4096.0));
}

int imageCacheExtentForLogicalSize(const QWidget *context, double logical) {
    return imageCacheExtentForLogicalSize(logical, context ? context->devicePixelRatioF() : 1.0);
}

namespace {

// Shared by the UI thread, which looks pictures up while drawing, and the workers that
// decode them.
struct DecodedPictures {
    QMutex mutex;
    QCache<QString, QImage> cache{48 * 1024 * 1024};
};
DecodedPictures &decoded() {
    static DecodedPictures pictures;
    return pictures;
}

// The path goes last and is pasted, never an arg() format: a name holding "%2" would
// otherwise take the extent's place and two files could share a key. Empty for no file.
QString pictureKey(const QString &path, int extent) {
    const QFileInfo info(path);
    if (path.isEmpty() || !info.isFile()) return {};
    return QString::number(extent) + u'|' + QString::number(info.size()) + u'|' +
           QString::number(info.lastModified().toMSecsSinceEpoch()) + u'|' + path;
}

} // namespace

QImage cachedImageFile(const QString &path, int extent) {
    const QString key = pictureKey(path, std::clamp(extent, 1, 4096));
    if (key.isEmpty()) return {};
    QMutexLocker lock(&decoded().mutex);
    QImage *hit = decoded().cache.object(key);
    return hit ? *hit : QImage();
}

void prepareImageFile(const QString &path, int extent, QObject *context,
                      std::function<void(QImage)> ready) {
    extent = std::clamp(extent, 1, 4096);
    if (pictureKey(path, extent).isEmpty()) {
        if (ready) ready(QImage());
        return;
    }
    if (QImage hit = cachedImageFile(path, extent); !hit.isNull()) {
        if (ready) ready(hit);
        return;
    }
    QPointer<QObject> alive(context);
    QtConcurrent::run([path, extent] {
        return decodeImageFile(path, extent);
    }).then(context, [alive, ready = std::move(ready)](QImage image) {
        if (alive && ready) ready(image);
    });
}

QImage decodeImageFile(const QString &path, int extent) {
    extent = std::clamp(extent, 1, 4096);
    const QString key = pictureKey(path, extent);
    if (key.isEmpty()) return {};
    if (QImage hit = cachedImageFile(path, extent); !hit.isNull()) return hit;

    QImageReader reader(path);
    reader.setAutoTransform(true);
    const QSize source = reader.size();
    if (source.isValid() &&
        static_cast<qint64>(source.width()) * source.height() > kMaxSourcePixels)
        return {};
    if (source.isValid() && (source.width() > extent || source.height() > extent))
        reader.setScaledSize(
            source.scaled(extent, extent, Qt::KeepAspectRatio).expandedTo(QSize(1, 1)));
    QImage image = reader.read();
    if (image.isNull()) return {};
    // Formats that cannot decode at a smaller size still must not be kept large.
    if (image.width() > extent || image.height() > extent)
        image = image.scaled(extent, extent, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    QMutexLocker lock(&decoded().mutex);
    decoded().cache.insert(key, new QImage(image),
                           static_cast<int>(std::min<qsizetype>(image.sizeInBytes(), INT_MAX)));
    return image;
}

} // namespace tessaly
