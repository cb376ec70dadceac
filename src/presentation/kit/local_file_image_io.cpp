/*
 * Wraps a local picture file as a provider that decodes it through the shared image cache at a
 * requested extent; a provider is only created when the path names an existing file.
 */
#include "presentation/kit/local_file_image_io.h"

#include "presentation/kit/image_decode_cache.h"

#include <QFileInfo>

namespace tessaly {

bool localFileExists(const QString &path) {
    if (path.isEmpty()) return false;
    return QFileInfo(path).isFile();
}

QImage LocalFileImageProvider::image(int extent) const { return decodeImageFile(m_path, extent); }

QPixmap LocalFileImageProvider::pixmap(int extent, double devicePixelRatio) const {
    QPixmap pm = QPixmap::fromImage(image(extent));
    if (!pm.isNull()) pm.setDevicePixelRatio(devicePixelRatio);
    return pm;
}

std::optional<LocalFileImageProvider> localFileImageProvider(const QString &path) {
    if (!localFileExists(path)) return std::nullopt;
    return LocalFileImageProvider(path);
}

} // namespace tessaly
