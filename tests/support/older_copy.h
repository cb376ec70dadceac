#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>

namespace tessaly::test {

// What `cp -p` of an older backup over an existing file does: the bytes written into that very
// file (its inode stays), then its times set an hour back. Whether it all went through.
inline bool writeOlderCopyInto(const QString &path, const QByteArray &bytes) {
    const QByteArray native = QFile::encodeName(path);
    const int fd = ::open(native.constData(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (fd < 0) return false;
    const bool written = ::write(fd, bytes.constData(), size_t(bytes.size())) == bytes.size();
    if (::close(fd) != 0 || !written) return false;
    const struct timespec anHourAgo { std::time(nullptr) - 3600, 0 };
    const struct timespec times[2] = {anHourAgo, anHourAgo};
    return ::utimensat(AT_FDCWD, native.constData(), times, 0) == 0;
}

} // namespace tessaly::test
