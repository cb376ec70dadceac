/*
 * Unpacks a zip archive into a folder in two passes over the same archive. The first pass reads
 * only entry headers: checkedEntry and safeEntryPath turn each name into a relative path or a
 * refusal, while the loop enforces the entry count, the declared total size and unique file paths,
 * building one PackageEntry per item. The second pass walks the archive again in the same order,
 * pairing each item with its PackageEntry by index, creating folders and streaming files through
 * writeEntryFile. writeEntryFile counts the real bytes against the same limit. A refusal or
 * failure is returned as Portuguese text, and std::nullopt means the whole archive was written.
 */
#include "core/update/package_extractor.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QIODevice>

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipfileinfo.h>

#include <algorithm>
#include <variant>

namespace tessaly::update {

namespace {

// The file type bits of a Unix mode, as zip tools store it in the upper half of the
// external attributes.
constexpr quint32 kTypeMask = 0170000;
constexpr quint32 kTypeFile = 0100000;
constexpr quint32 kTypeDir = 0040000;
constexpr quint32 kTypeLink = 0120000;
// Host codes found in the high byte of the "version made by" field; for these, the external
// attributes carry a Unix mode.
constexpr quint16 kHostUnix = 3;
constexpr quint16 kHostMac = 19;

// The meaning of the external attributes depends on the host that made the archive, so mode bits
// are read only for Unix-style hosts.
bool madeOnUnix(const QuaZipFileInfo64 &info) {
    const quint16 host = info.versionCreated >> 8;
    return host == kHostUnix || host == kHostMac;
}

// Maps the nine rwx bits, giving Qt's Owner and User flags both from the owner bits; e.g. 0444
// yields read for all plus the forced owner write below, and 0755 keeps owner rwx, group and other
// rx.
QFileDevice::Permissions permissionsOf(quint32 mode) {
    QFileDevice::Permissions p;
    if (mode & 0400) p |= QFileDevice::ReadOwner | QFileDevice::ReadUser;
    if (mode & 0200) p |= QFileDevice::WriteOwner | QFileDevice::WriteUser;
    if (mode & 0100) p |= QFileDevice::ExeOwner | QFileDevice::ExeUser;
    if (mode & 0040) p |= QFileDevice::ReadGroup;
    if (mode & 0020) p |= QFileDevice::WriteGroup;
    if (mode & 0010) p |= QFileDevice::ExeGroup;
    if (mode & 0004) p |= QFileDevice::ReadOther;
    if (mode & 0002) p |= QFileDevice::WriteOther;
    if (mode & 0001) p |= QFileDevice::ExeOther;
    // The installer must be able to read and replace every file it put there.
    return p | QFileDevice::ReadOwner | QFileDevice::ReadUser | QFileDevice::WriteOwner |
           QFileDevice::WriteUser;
}

// Wraps a name in typographic double quotes for the refusal messages.
QString quoted(const QString &name) {
    return QStringLiteral("\u201C") + name + QStringLiteral("\u201D");
}

// One archive item as the write pass needs it: relative is the cleaned path, skip marks the top
// "./" folder, and permissions is set only for files whose Unix mode has some rwx bits.
struct PackageEntry {
    QString relative;
    bool skip = false;
    bool isDir = false;
    std::optional<QFileDevice::Permissions> permissions;
};

// The entry the archive's current item becomes, or why the whole archive is refused.
std::variant<PackageEntry, QString> checkedEntry(const QuaZipFileInfo64 &info, const QString &root,
                                                 const QString &rootPrefix) {
    // A folder entry for the top itself ("./") names nothing to create.
    if (QDir::cleanPath(QString(info.name).replace(u'\\', u'/')) == u"." &&
        info.name.endsWith(u'/')) {
        PackageEntry top;
        top.skip = true;
        return top;
    }
    // Rejects absolute names, ".." parts, colons and control characters before anything else looks
    // at the path.
    const std::optional<QString> relative = safeEntryPath(info.name);
    if (!relative)
        return QStringLiteral("o pacote tem um caminho não permitido (%1)").arg(quoted(info.name));
    // A type of 0 means the archive recorded no Unix file type; such an entry is accepted and its
    // kind is decided by its name alone.
    const quint32 mode = info.externalAttr >> 16;
    const quint32 type = mode & kTypeMask;
    if (type == kTypeLink)
        return QStringLiteral("o pacote tem um atalho simbólico (%1)").arg(quoted(info.name));
    if (type != 0 && type != kTypeFile && type != kTypeDir)
        return QStringLiteral("o pacote tem um item que não é arquivo nem pasta (%1)")
            .arg(quoted(info.name));
    if (info.isEncrypted())
        return QStringLiteral("o pacote tem um arquivo protegido por senha (%1)")
            .arg(quoted(info.name));
    // A second guard on the joined and cleaned path; the prefix ends in "/", so with root "/a/app"
    // a target of "/a/appx/f" does not pass.
    const QString target = QDir::cleanPath(root + u'/' + *relative);
    if (!target.startsWith(rootPrefix))
        return QStringLiteral("o pacote tem um caminho não permitido (%1)").arg(quoted(info.name));
    PackageEntry entry;
    entry.relative = *relative;
    // Either a trailing separator or a folder mode makes the entry a folder, so archives that
    // record only one of the two still work.
    entry.isDir = info.name.endsWith(u'/') || info.name.endsWith(u'\\') || type == kTypeDir;
    // A mode with no rwx bits set carries no permissions, and the file keeps the default ones
    // QFile gives it.
    if (madeOnUnix(info) && (mode & 0777) != 0 && !entry.isDir)
        entry.permissions = permissionsOf(mode);
    return entry;
}

// Writes the archive's current item to `target`, counting its bytes into `written`;
// `tooLarge` is the reason once they pass the limit.
std::optional<QString> writeEntryFile(QuaZip &zip, const PackageEntry &entry, const QString &target,
                                      qint64 &written, const ExtractLimits &limits,
                                      const QString &tooLarge) {
    // Opens whichever item the QuaZip is positioned on, so the caller must move to the right entry
    // first.
    QuaZipFile in(&zip);
    if (!in.open(QIODevice::ReadOnly))
        return QStringLiteral("o arquivo %1 do pacote não pôde ser lido")
            .arg(quoted(entry.relative));
    QFile out(target);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return QStringLiteral("não foi possível gravar %1: %2")
            .arg(quoted(entry.relative), out.errorString());
    QByteArray buffer;
    for (;;) {
        // An empty read means either the end of the entry or a read error; the check after the
        // loop tells the two apart.
        buffer = in.read(256 * 1024);
        if (buffer.isEmpty()) break;
        // The declared sizes may lie; the bytes that really come out are what fill the disk.
        written += buffer.size();
        // The limit is checked before the chunk is written, so a chunk that would pass the limit
        // never reaches the disk.
        if (written > limits.maxTotalBytes) return tooLarge;
        if (out.write(buffer) != buffer.size())
            return QStringLiteral("não foi possível gravar %1: %2")
                .arg(quoted(entry.relative), out.errorString());
    }
    // The read status is taken before close, because close replaces it with its own status, which
    // includes the CRC result.
    const bool readFailed = in.getZipError() != UNZ_OK;
    in.close();
    // Closing checks the entry's CRC.
    if (readFailed || in.getZipError() != UNZ_OK)
        return QStringLiteral("o arquivo %1 do pacote está corrompido").arg(quoted(entry.relative));
    if (!out.flush())
        return QStringLiteral("não foi possível gravar %1: %2")
            .arg(quoted(entry.relative), out.errorString());
    out.close();
    // Permissions are applied only after the data is flushed and the file closed.
    if (entry.permissions) out.setPermissions(*entry.permissions);
    return std::nullopt;
}

} // namespace

// Example: "./bin\\tool" becomes "bin/tool"; "a//b" becomes "a/b"; "C:x", "/etc" and "a/../b" give
// none.
std::optional<QString> safeEntryPath(const QString &entryName) {
    QString name = entryName;
    name.replace(u'\\', u'/');
    if (name.isEmpty() || name.startsWith(u'/')) return std::nullopt;
    for (const QChar c : name) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f || c == u':') return std::nullopt;
    }
    QStringList parts;
    for (const QString &part : name.split(u'/')) {
        // Empty and "." parts are dropped, which also folds runs of separators and a leading "./".
        if (part.isEmpty() || part == u".") continue;
        if (part == u"..") return std::nullopt;
        parts.append(part);
    }
    // A name made only of separators and dots, such as "./", names no file.
    if (parts.isEmpty()) return std::nullopt;
    return parts.join(u'/');
}

std::optional<QString> extractPackage(QIODevice *archive, const QString &targetDir,
                                      const ExtractLimits &limits) {
    // The root is made absolute and clean so that the prefix test in checkedEntry compares like
    // with like.
    const QString root = QDir::cleanPath(QFileInfo(targetDir).absoluteFilePath());
    const QString rootPrefix = root.endsWith(u'/') ? root : root + u'/';

    QuaZip zip(archive);
    // Closing the QuaZip must leave the caller's device open.
    zip.setAutoClose(false);
    if (!zip.open(QuaZip::mdUnzip))
        return QStringLiteral("o pacote baixado não é um arquivo zip válido");

    // Every entry is checked before anything is written, so a refused package leaves no file.
    QList<PackageEntry> entries;
    QHash<QString, bool> seen; // path -> is a folder
    qint64 declaredTotal = 0;
    const QString tooLarge =
        QStringLiteral("o pacote é grande demais para ser descompactado (mais de %1 MB)")
            .arg(limits.maxTotalBytes / (1024 * 1024));
    QuaZipFileInfo64 info;
    for (bool more = zip.goToFirstFile(); more; more = zip.goToNextFile()) {
        // Checked before reading the item, so the first entry past maxEntries refuses the archive.
        if (entries.size() >= limits.maxEntries)
            return QStringLiteral("o pacote tem itens demais (mais de %1)").arg(limits.maxEntries);
        if (!zip.getCurrentFileInfo(&info))
            return QStringLiteral("o pacote baixado está corrompido");
        // Each claim is capped at 2^62 and the total is tested after every addition, so the sum
        // stays below maxTotalBytes + 2^62 and cannot overflow qint64.
        declaredTotal += qint64(std::min<quint64>(info.uncompressedSize, quint64(1) << 62));
        if (declaredTotal > limits.maxTotalBytes) return tooLarge;
        std::variant<PackageEntry, QString> checked = checkedEntry(info, root, rootPrefix);
        if (const QString *refusal = std::get_if<QString>(&checked)) return *refusal;
        const PackageEntry &entry = std::get<PackageEntry>(checked);
        if (!entry.skip) {
            // A folder named twice is harmless; a second file of the same path is not.
            if (const auto earlier = seen.constFind(entry.relative); earlier != seen.cend()) {
                // A repeated path is allowed only when both the earlier and the current item are
                // folders; e.g. "lib/" twice passes, but a file "lib" followed by a folder "lib/"
                // is refused.
                if (!*earlier || !entry.isDir)
                    return QStringLiteral("o pacote tem dois itens com o mesmo nome (%1)")
                        .arg(quoted(entry.relative));
            }
            seen.insert(entry.relative, entry.isDir);
        }
        // Skipped items are appended too, keeping entries aligned by index with the archive order
        // used in the second pass.
        entries.append(entry);
    }
    // goToNextFile also returns false on an error, so the loop's end alone does not prove the
    // whole central directory was read.
    if (zip.getZipError() != UNZ_OK) return QStringLiteral("o pacote baixado está corrompido");

    QDir dir(root);
    qint64 written = 0;
    int index = 0;
    for (bool more = zip.goToFirstFile(); more; more = zip.goToNextFile(), ++index) {
        const PackageEntry &entry = entries.at(index);
        if (entry.skip) continue;
        if (entry.isDir) {
            if (!dir.mkpath(entry.relative))
                return QStringLiteral("não foi possível criar a pasta %1")
                    .arg(quoted(entry.relative));
            continue;
        }
        // Parents are created even without folder entries, as many archives list only files.
        const QString parent = QFileInfo(entry.relative).path();
        if (parent != u"." && !dir.mkpath(parent))
            return QStringLiteral("não foi possível criar a pasta %1").arg(quoted(parent));
        // written accumulates across all files, so the size limit applies to the archive as a
        // whole.
        if (std::optional<QString> failure =
                writeEntryFile(zip, entry, root + u'/' + entry.relative, written, limits, tooLarge))
            return failure;
    }
    if (zip.getZipError() != UNZ_OK) return QStringLiteral("o pacote baixado está corrompido");
    zip.close();
    return std::nullopt;
}

} // namespace tessaly::update
