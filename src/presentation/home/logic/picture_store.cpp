/*
 * Reads, checks, decodes, crops and saves pictures that come from outside, each step with a size
 * or memory bound. readPictureFile checks the size before and after reading and then asks
 * isPictureBytes whether the bytes decode. isPictureBytes and decodePictureBytes both go through
 * limitReader, so checking and decoding share the same allocation limit and orientation handling.
 * cropToPng turns a decoded picture and an area into PNG bytes of bounded side, and
 * saveImageBytesToDisk writes bytes through LocalStore under the images folder.
 */
#include "presentation/home/logic/picture_store.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>

#include <cmath>

namespace tessaly::home {

PictureFileRead readPictureFile(const QString &path) {
    PictureFileRead out;
    const QFileInfo info(path);
    // A missing path or a directory gives empty bytes and no refusal, so the caller simply does
    // nothing.
    if (!info.isFile()) return out;
    // Checking the size before opening refuses a file over 31457280 bytes (30 MB) without reading
    // any of it.
    if (info.size() > kMaxPictureFileBytes) {
        out.refusal = QString::fromUtf8(kPictureTooLargeMessage);
        return out;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return out;
    // Read at most one byte past the limit: a file that grew since it was measured is refused too.
    QByteArray bytes = file.read(kMaxPictureFileBytes + 1);
    if (bytes.size() > kMaxPictureFileBytes) {
        out.refusal = QString::fromUtf8(kPictureTooLargeMessage);
        return out;
    }
    // An empty file gives neither bytes nor a refusal.
    if (bytes.isEmpty()) return out;
    if (!isPictureBytes(bytes)) {
        out.refusal = QString::fromUtf8(kNotAPictureMessage);
        return out;
    }
    out.bytes = std::move(bytes);
    return out;
}

namespace {
// The allocation limit is given in megabytes; auto-transform applies the orientation tag so the
// picture comes out upright.
void limitReader(QImageReader &reader) {
    reader.setAllocationLimit(kPictureDecodeLimitMb);
    reader.setAutoTransform(true);
}
} // namespace

QImage decodePictureBytes(const QByteArray &bytes) {
    if (bytes.isEmpty()) return {};
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    limitReader(reader);
    return reader.read();
}

bool isPictureBytes(const QByteArray &bytes) {
    if (bytes.isEmpty()) return false;
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    limitReader(reader);
    // canRead only needs the header to name a known format; the size check below makes sure it is
    // actually usable.
    if (!reader.canRead()) return false;
    const QSize size = reader.size();
    // A header alone can lie; formats that tell their size up front are checked by it,
    // the rest are decoded.
    if (size.isValid()) return size.width() > 0 && size.height() > 0;
    return !reader.read().isNull();
}

QByteArray cropToPng(const QImage &picture, const QRectF &area, int maxSide) {
    if (picture.isNull()) return {};
    // toAlignedRect rounds outward to whole pixels, and the intersection keeps the cut inside the
    // picture: area (-5.5, 10.2, 100×100) on an 80×80 picture becomes (-6, 10, 101×101) and then
    // (0, 10, 80×70).
    const QRect cut = area.toAlignedRect().intersected(picture.rect());
    if (cut.isEmpty()) return {};
    QImage piece = picture.copy(cut);
    // KeepAspectRatio fits the longer side to maxSide: 2048×1024 becomes 1024×512.
    if (piece.width() > maxSide || piece.height() > maxSide)
        piece = piece.scaled(maxSide, maxSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!piece.save(&buffer, "PNG")) return {};
    return png;
}

std::optional<QString> saveImageBytesToDisk(const QByteArray &bytes, const QString &fileName,
                                            const QString &supportFolder,
                                            const LocalStore::WriteGate &gate, SaveFailure *cause) {
    // A separator in the name is refused so the file can only land directly in the images folder.
    if (supportFolder.isEmpty() || fileName.isEmpty() || fileName.contains(QLatin1Char('/')) ||
        fileName.contains(QLatin1Char('\\')))
        return std::nullopt;
    LocalStore store(supportFolder + QStringLiteral("/images"), fileName);
    store.setWriteGate(gate);
    try {
        store.writeBlocking(bytes);
    } catch (const LocalStoreError &e) {
        // The cause is written only when the caller asked for it.
        if (cause != nullptr) *cause = e.cause();
        return std::nullopt;
    }
    return store.filePath();
}

} // namespace tessaly::home
