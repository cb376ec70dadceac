#pragma once

#include <QImage>
#include <QPixmap>
#include <QString>

#include <optional>

namespace tessaly {

// Whether a picture file stored on this machine is there: false for an empty path
// (without asking the file system), for folders and for anything that cannot be asked.
bool localFileExists(const QString &path);

// A picture source that reads one local file at the size it is shown.
class LocalFileImageProvider {
public:
    explicit LocalFileImageProvider(QString path) : m_path(std::move(path)) {}
    const QString &path() const { return m_path; }
    // The picture fitted within `extent` pixels (see imageCacheExtentForLogicalSize);
    // null when the file cannot be decoded, so the caller shows its placeholder.
    QImage image(int extent) const;
    QPixmap pixmap(int extent, double devicePixelRatio = 1.0) const;

private:
    QString m_path;
};

// A source for `path` when the file exists, else none (callers show a placeholder).
std::optional<LocalFileImageProvider> localFileImageProvider(const QString &path);

} // namespace tessaly
