#pragma once

#include <QString>

#include <QtGlobal>

#include <optional>

class QIODevice;

namespace tessaly::update {

// What one package may unpack to. A zip stores its sizes itself and a few kilobytes can
// claim gigabytes, so both the sizes it declares and the bytes actually written count.
struct ExtractLimits {
    qint64 maxTotalBytes = qint64(1) << 30; // 1 GiB, several times the application's size
    int maxEntries = 20000;
};

// The entry name of a zip archive as a path relative to the folder it is unpacked into, or
// none when it could land elsewhere: an absolute path, a drive or stream name (":"), a ".."
// part, control characters. Backslashes count as separators, as Windows tools write them.
std::optional<QString> safeEntryPath(const QString &entryName);

// Unpacks the zip archive read from `archive` (open for reading and seekable) into
// targetDir, an existing folder. Only plain files and folders are written, each inside
// targetDir; an entry with an unsafe path, a symbolic link or any other special entry,
// or an encrypted entry refuses the whole archive. Unix permissions stored in the archive
// are kept (read, write and execute bits only). Returns the reason in Portuguese when the
// archive was refused or could not be unpacked; the folder may then hold part of it.
// An archive over the limits, or with two entries for the same path (where one copy would
// silently replace the other), is refused before anything is written.
std::optional<QString> extractPackage(QIODevice *archive, const QString &targetDir,
                                      const ExtractLimits &limits = {});

} // namespace tessaly::update
