#include "core/app_state/local_store.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <mutex>
#include <system_error>

#if defined(Q_OS_UNIX)
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#elif defined(Q_OS_WIN)
#include <io.h>
#endif

namespace tessaly {
namespace {

const QString kProductName = QStringLiteral("Tessaly");
const QString kFormerProductName = QStringLiteral("Varnholt");
const QString kCorruptSuffix = QStringLiteral(".corrupt");
const QString kReplacedSuffix = QStringLiteral(".replaced");

[[noreturn]] void fail(const char *step, const QString &path, const std::string &reason) {
    throw LocalStoreError(
        ("não foi possível " + QString::fromLatin1(step) + u' ' + path + ": ").toStdString() +
        reason);
}

// The name of a copy that must not replace anything is taken already.
class NameTakenError final : public LocalStoreError {
public:
    using LocalStoreError::LocalStoreError;
};

[[noreturn]] void unreadable(const QString &path, const QString &reason) {
    throw LocalStoreUnreadableError(
        (QStringLiteral("não foi possível ler ") + path + QStringLiteral(": ") + reason)
            .toStdString());
}

[[noreturn]] void appeared(const QString &path) {
    throw LocalStoreFileAppearedError(
        ("um arquivo apareceu em " + path + " durante a gravação; ele fica como está")
            .toStdString());
}

#if defined(Q_OS_UNIX)

std::string systemReason(int error) { return std::generic_category().message(error); }

FileIdentity identityOf(const struct stat &info) {
    return FileIdentity{quint64(info.st_dev), quint64(info.st_ino), qint64(info.st_size),
                        qint64(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec};
}

FileIdentity identityOfOpen(QFile &file, const QString &path) {
    struct stat info;
    if (::fstat(file.handle(), &info) != 0)
        unreadable(path, QString::fromStdString(systemReason(errno)));
    return identityOf(info);
}

// Creates or truncates the file and writes the bytes through to the disk, so that the rename
// that follows never exposes a file whose content is still in flight. Plain system calls,
// because the reason of a failure (a full disk, a read-only folder) is what the log must say.
// Failures name `shown`: the store's file rather than a temporary name that changes with
// every try, so that a failure that repeats reads the same.
// With `fresh` the file must not exist yet (NameTakenError otherwise), so nothing is ever
// replaced.
// The identity of what was written, taken from the open file: the rename that follows keeps it.
FileIdentity writeFileThrough(const QString &path, const QByteArray &bytes, const QString &shown,
                              bool fresh = false) {
    const QByteArray native = QFile::encodeName(path);
    const int fd = ::open(native.constData(),
                          O_WRONLY | O_CREAT | (fresh ? O_EXCL : O_TRUNC) | O_CLOEXEC, 0644);
    if (fd < 0 && fresh && errno == EEXIST)
        throw NameTakenError("nome já usado: " + native.toStdString());
    if (fd < 0) fail("abrir", shown, systemReason(errno));
    const char *data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, data, size_t(left));
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) {
            const int error = written < 0 ? errno : ENOSPC;
            ::close(fd);
            fail("gravar", shown, systemReason(error));
        }
        data += written;
        left -= written;
    }
    struct stat info;
    if (::fsync(fd) != 0 || ::fstat(fd, &info) != 0) {
        const int error = errno;
        ::close(fd);
        fail("gravar", shown, systemReason(error));
    }
    if (::close(fd) != 0) fail("fechar", shown, systemReason(errno));
    return identityOf(info);
}

// Puts the complete file at `to` only where nothing stands, atomically where the file system
// can: the kernel's rename that never replaces, else a hard link, which fails the same way.
// File systems that offer neither answer with all kinds of errors (a FUSE or network file
// system: "not supported", "function not implemented", "permission denied"): any answer but
// "file exists" falls back to looking, then renaming; only what appears in between is lost.
void renameWhereNothingIs(const QString &from, const QString &to) {
    const QByteArray source = QFile::encodeName(from);
    const QByteArray target = QFile::encodeName(to);
#if defined(Q_OS_LINUX)
    if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) ==
        0)
        return;
    if (errno == EEXIST) appeared(to);
#endif
    const bool linked = ::link(source.constData(), target.constData()) == 0;
    const int linkError = errno;
    struct stat made;
    struct stat there;
    // A network file system may make the link and still answer with an error (a reply lost,
    // the request sent again): the file at the path is then this very one, and the temporary
    // name it was made under is what is left over.
    if (linked ||
        (::stat(source.constData(), &made) == 0 && ::lstat(target.constData(), &there) == 0 &&
         made.st_dev == there.st_dev && made.st_ino == there.st_ino)) {
        ::unlink(source.constData());
        return;
    }
    if (linkError == EEXIST) appeared(to);
    if (::lstat(target.constData(), &there) == 0) appeared(to);
    LocalStore::renameReplacing(from, to);
}

// Whether there is a file to read at the path. Only a path that names nothing is missing: one
// whose folder cannot be searched (no permission, an I/O error) may hold the data, and so may
// a link whose target cannot be reached (a folder on a disk that is not mounted).
bool fileIsThere(const QString &path) {
    const QByteArray native = QFile::encodeName(path);
    struct stat info;
    if (::stat(native.constData(), &info) == 0) return true;
    const int error = errno;
    if ((error == ENOENT || error == ENOTDIR) && ::lstat(native.constData(), &info) != 0)
        return false;
    unreadable(path, QString::fromStdString(systemReason(error)));
}

// A rename lives in the folder's own entry list: until that reaches the disk, a power loss
// can bring the old file back. File systems that cannot sync a folder say so; the file's
// content is safe either way, so that is not a failed save.
void syncFolder(const QString &folder) {
    const int fd =
        ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

#else

// Without device and inode numbers, size and time are what tell the files apart.
FileIdentity identityOf(const QFileInfo &info) {
    return FileIdentity{0, 0, info.size(), info.lastModified().toMSecsSinceEpoch() * 1000000};
}

FileIdentity identityOfOpen(QFile &, const QString &path) { return identityOf(QFileInfo(path)); }

FileIdentity writeFileThrough(const QString &path, const QByteArray &bytes, const QString &shown,
                              bool fresh = false) {
    QFile f(path);
    if (fresh && QFileInfo::exists(path))
        throw NameTakenError("nome já usado: " + path.toStdString());
    if (!f.open(QIODevice::WriteOnly | (fresh ? QIODevice::NewOnly : QIODevice::Truncate)))
        fail("abrir", shown, f.errorString().toStdString());
    bool ok = f.write(bytes) == bytes.size() && f.flush();
#if defined(Q_OS_WIN)
    ok = ok && ::_commit(f.handle()) == 0;
#endif
    if (!ok) fail("gravar", shown, f.errorString().toStdString());
    f.close();
    if (f.error() != QFileDevice::NoError) fail("fechar", shown, f.errorString().toStdString());
    return identityOf(QFileInfo(path));
}

void renameWhereNothingIs(const QString &from, const QString &to) {
    if (QFileInfo::exists(to)) appeared(to);
    LocalStore::renameReplacing(from, to);
}

void syncFolder(const QString &) {}

bool fileIsThere(const QString &path) { return QFileInfo::exists(path); }

#endif

// The file's bytes and the identity of the file they were read from; throws
// LocalStoreUnreadableError when the file cannot be opened or read to its end.
QByteArray readWholeFile(const QString &path, FileIdentity *identity = nullptr) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) unreadable(path, f.errorString());
    if (identity != nullptr) *identity = identityOfOpen(f, path);
    // The data file's JSON parser reads a few bytes past the text: with room for them it
    // parses the bytes in place instead of copying tens of megabytes.
    constexpr qsizetype kParserSlack = 64;
    QByteArray bytes;
    const qint64 size = f.size();
    if (size > 0 && size < (qint64(1) << 40)) {
        bytes.reserve(qsizetype(size) + kParserSlack);
        bytes.resize(qsizetype(size));
        const qint64 got = f.read(bytes.data(), size);
        if (got < 0) unreadable(path, f.errorString());
        bytes.resize(qsizetype(got));
    }
    // A file that grew meanwhile (or reports no size) is read to its end.
    if (!f.atEnd()) bytes.append(f.readAll());
    if (f.error() != QFileDevice::NoError) unreadable(path, f.errorString());
    return bytes;
}

// The file's bytes when they are valid UTF-8, none when they are not; throws as readWholeFile.
std::optional<QByteArray> readUtf8File(const QString &path, FileIdentity *identity = nullptr) {
    QByteArray bytes = readWholeFile(path, identity);
    if (!bytes.isValidUtf8()) return std::nullopt;
    return bytes;
}

qint64 microsSinceEpoch() {
    using namespace std::chrono;
    return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
}

} // namespace

// What this run saw of the file, shared by the copies of a store: they may work on several
// threads, though never on two writes of one file at once.
struct LocalStore::RunRecord {
    std::mutex mutex;
    // This run found a file at the path (or a temporary sibling in its stead), wrote one or
    // removed it.
    bool held = false;
    // The file this run last read or wrote at the path; none after it removed it.
    std::optional<FileIdentity> known;

    bool isHeld() {
        const std::lock_guard lock(mutex);
        return held;
    }
    void hold() {
        const std::lock_guard lock(mutex);
        held = true;
    }
    void saw(std::optional<FileIdentity> file) {
        const std::lock_guard lock(mutex);
        held = true;
        known = file;
    }
    std::optional<FileIdentity> knownFile() {
        const std::lock_guard lock(mutex);
        return known;
    }
};

qint64 LocalStore::nowMicros() const { return m_clock ? m_clock() : microsSinceEpoch(); }

void LocalStore::keepAsCorrupt(const QString &path) const {
    if (!mayWrite()) return;
    const QString target = path + QStringLiteral(".corrupt");
    QFile::remove(target);
    QFile::rename(path, target);
}

void LocalStore::makeFolder() const {
    if (!m_writeGate) {
        QDir().mkpath(m_folder);
        return;
    }
    // A failure shows in the write that follows, with the system's reason.
    if (!QFileInfo(m_folder).isDir()) QDir().mkdir(m_folder);
}

QByteArray LocalStore::keepUnreadableText(const QString &path) const {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    const QByteArray raw = f.readAll();
    // Bytes that are not UTF-8 read as no file at all: the next write would replace them.
    if (f.error() != QFileDevice::NoError || raw.isValidUtf8()) return {};
    return backupCorruptBlocking(raw).isEmpty() ? raw : QByteArray();
}

LocalStore::LocalStore(QString folder, QString fileName)
    : m_folder(std::move(folder)), m_fileName(std::move(fileName)),
      m_run(std::make_shared<RunRecord>()) {}

LocalStore LocalStore::inAppSupportFolder(const QString &fileName) {
    return LocalStore(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation), fileName);
}

QString LocalStore::filePath() const { return m_folder + u'/' + m_fileName; }

void LocalStore::moveIntoPlace(const QString &from, const QString &to, Placement placement) {
    if (placement == Placement::whereNothingIs)
        renameWhereNothingIs(from, to);
    else
        renameReplacing(from, to);
}

void LocalStore::renameReplacing(const QString &from, const QString &to) {
    std::error_code ec;
    std::filesystem::rename(std::filesystem::path(from.toStdU16String()),
                            std::filesystem::path(to.toStdU16String()), ec);
    if (ec) fail("substituir", to, ec.message());
}

QStringList LocalStore::temporarySiblings() const {
    QStringList candidates;
    const QDir dir(m_folder);
    if (!dir.exists()) return candidates;
    const QString prefix = filePath() + u'.';
    for (const QFileInfo &entry : dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System)) {
        const QString full = m_folder + u'/' + entry.fileName();
        if (full.startsWith(prefix) && full.endsWith(u".tmp")) candidates.append(full);
    }
    // The names carry the time of the write, so the order of the text is the order of time.
    std::sort(candidates.begin(), candidates.end(), std::greater<>());
    return candidates;
}

void LocalStore::removeStaleTemporaries() const {
    const QStringList stale = temporarySiblings();
    if (stale.isEmpty() || !mayWrite()) return;
    for (const QString &path : stale) QFile::remove(path);
}

std::optional<QByteArray> LocalStore::readBlocking(const Accept &accept,
                                                   QByteArray *uncopied) const {
    const QString path = filePath();
    const auto keepUncopied = [uncopied](QByteArray bytes) {
        if (uncopied != nullptr && !bytes.isEmpty()) *uncopied = std::move(bytes);
    };
    const auto readFile = [&]() -> std::optional<QByteArray> {
        FileIdentity identity;
        std::optional<QByteArray> bytes = readUtf8File(path, &identity);
        m_run->saw(identity);
        if (!bytes && accept) keepUncopied(keepUnreadableText(path));
        if (!bytes || !accept) return bytes;
        try {
            accept(*bytes);
        } catch (...) {
            if (backupCorruptBlocking(*bytes).isEmpty()) keepUncopied(*bytes);
            throw;
        }
        removeStaleTemporaries();
        return bytes;
    };
    if (fileIsThere(path)) return readFile();

    for (const QString &candidate : temporarySiblings()) {
        std::optional<QByteArray> bytes;
        try {
            bytes = readUtf8File(candidate);
        } catch (const LocalStoreUnreadableError &) {
            // Set aside below like a sibling cut short: the file itself is what holds the data.
        }
        bool usable = bytes && (!accept || !bytes->isEmpty());
        if (usable && accept) {
            try {
                accept(*bytes);
            } catch (const std::exception &) {
                usable = false;
            }
        }
        if (usable) m_run->hold();
        if (usable || !accept) return bytes;
        keepAsCorrupt(candidate);
    }

    if (std::optional<QByteArray> former = copyFormerFile()) {
        // The copy could not be written: the step that reads goes on from the former file's
        // text, so that its next write keeps it, and the next read tries the copy again.
        if (!former->isValidUtf8()) return std::nullopt;
        if (accept) accept(*former);
        return former;
    }
    if (fileIsThere(path)) return readFile();
    return std::nullopt;
}

std::optional<QByteArray> LocalStore::copyFormerFile() const {
    const QString path = filePath();
    if (m_run->isHeld() || !path.contains(kProductName)) return std::nullopt;
    QString former = path;
    former.replace(kProductName, kFormerProductName);
    if (former == path || !QFileInfo::exists(former)) return std::nullopt;
    QByteArray bytes;
    try {
        bytes = readWholeFile(former);
    } catch (const LocalStoreUnreadableError &) {
        return std::nullopt;
    }
    // Whole or not at all, and never over a file that appeared meanwhile; the original stays.
    try {
        writeBlocking(bytes, Placement::whereNothingIs);
    } catch (const LocalStoreFileAppearedError &) {
        // Read as it stands.
    } catch (const LocalStoreError &) {
        return bytes;
    }
    return std::nullopt;
}

void LocalStore::passGate(const QString &what) const {
    if (!m_writeGate) return;
    const GateAnswer answer = m_writeGate();
    if (answer == GateAnswer::open) return;
    throw LocalStoreError(what.toStdString(), answer == GateAnswer::takenForGood
                                                  ? SaveFailure::folderTaken
                                                  : SaveFailure::disk);
}

SaveFailure LocalStore::failureCause() const {
    return m_writeGate && m_writeGate() == GateAnswer::takenForGood ? SaveFailure::folderTaken
                                                                    : SaveFailure::disk;
}

FileIdentity LocalStore::writeBlocking(const QByteArray &utf8, Placement placement) const {
    const QString path = filePath();
    passGate(QStringLiteral("a pasta de dados não está reservada para este Tessaly; nada foi "
                            "gravado em ") +
             path);
    const QString temporary = path + u'.' + QString::number(nowMicros()) + QStringLiteral(".tmp");
    FileIdentity identity;
    try {
        // A folder that cannot be made shows in the next step with the system's reason.
        makeFolder();
        identity = writeFileThrough(temporary, utf8, path);
        putInPlace(temporary, placement);
    } catch (...) {
        if (QFileInfo::exists(temporary)) QFile::remove(temporary);
        throw;
    }
    syncFolder(m_folder);
    removeStaleTemporaries();
    if (const std::optional<FileIdentity> settled = settledIdentity(identity, utf8))
        identity = *settled;
    m_run->saw(identity);
    return identity;
}

std::optional<FileIdentity> LocalStore::settledIdentity(const FileIdentity &written,
                                                        const QByteArray &utf8) const {
    // A file system that settles a file's times only once it is closed (a network share) shows
    // the file written at the path with later times. Another writer may have written into that
    // same file meanwhile (`cp -p` of a backup keeps the inode and sets older times): taking
    // that for this write's would leave it unread for the rest of the run. Only what the
    // settling explains is taken, and only once the bytes there are the ones written.
    const std::optional<FileIdentity> atPath = identityOnDisk();
    if (!atPath || *atPath == written || atPath->device != written.device ||
        atPath->inode != written.inode || atPath->size != written.size ||
        atPath->modifiedNs < written.modifiedNs || !holdsExactly(*atPath, utf8))
        return std::nullopt;
    return atPath;
}

bool LocalStore::holdsExactly(const FileIdentity &atPath, const QByteArray &utf8) const {
    FileIdentity read;
    QByteArray there;
    try {
        there = readWholeFile(filePath(), &read);
    } catch (const LocalStoreUnreadableError &) {
        return false;
    }
    // A change during the read shows in the identity after it.
    return read == atPath && there == utf8 && identityOnDisk() == atPath;
}

void LocalStore::putInPlace(const QString &temporary, Placement placement) const {
    const QString path = filePath();
    for (int look = 0;; ++look) {
        Placement move = placement;
        if (placement == Placement::keepingOthers) {
            const std::optional<FileIdentity> there = identityOnDisk();
            // What no copy can take (a folder, a link to nowhere, a special file) is named for
            // what it is: neither a file of another writer's nor an empty place.
            if (!there || there != m_run->knownFile())
                if (const std::optional<QString> standing = obstacle())
                    throw LocalStoreError((*standing + QStringLiteral("; o que está lá fica como "
                                                                      "está e nada foi gravado"))
                                              .toStdString(),
                                          failureCause());
            move = there ? Placement::replacing : Placement::whereNothingIs;
            if (there && there != m_run->knownFile()) keepReplacedFile();
        }
        // Writing a large file takes a while, and the folder may have been taken meanwhile:
        // the gate is asked again at the last moment before the file is replaced.
        passGate(QStringLiteral("a pasta de dados deixou de estar reservada para este Tessaly "
                                "durante a gravação; nada foi gravado em ") +
                 path);
        try {
            if (m_rename)
                m_rename(temporary, path, move);
            else
                moveIntoPlace(temporary, path, move);
            return;
        } catch (const LocalStoreFileAppearedError &) {
            // Where nothing was, a file appeared: another writer's, looked at again.
            if (placement != Placement::keepingOthers || look >= 2) throw;
        }
    }
}

void LocalStore::keepReplacedFile() const {
    const QString path = filePath();
    QString copy;
    try {
        copy = keepDatedCopy(readWholeFile(path), kReplacedSuffix);
    } catch (const LocalStoreUnreadableError &) {
        // Not read, so not kept.
    }
    if (copy.isEmpty())
        throw LocalStoreError(("o arquivo em " + path +
                               " não é o que este Tessaly gravou ou leu por último, e não foi "
                               "possível guardar uma cópia dele; ele fica como está e nada "
                               "foi gravado")
                                  .toStdString(),
                              failureCause());
    qWarning().noquote() << QStringLiteral("AVISO: o arquivo em ") + path +
                                QStringLiteral(" não era o que este Tessaly gravou ou leu por "
                                               "último; uma cópia dele foi guardada em ") +
                                copy + QStringLiteral(" antes de ele ser substituído");
}

QStringList LocalStore::corruptCopies() const { return datedCopies(kCorruptSuffix); }

QStringList LocalStore::replacedCopies() const { return datedCopies(kReplacedSuffix); }

QStringList LocalStore::datedCopies(const QString &suffix) const {
    QStringList copies;
    const QDir dir(m_folder);
    if (!dir.exists()) return copies;
    const QString prefix = filePath() + u'.';
    for (const QFileInfo &entry : dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System)) {
        const QString full = m_folder + u'/' + entry.fileName();
        // Only time-stamped names: siblings cut short by an interrupted write (".tmp.corrupt")
        // are not copies of the file, and the one unstamped copy of earlier versions is left.
        if (full.startsWith(prefix) && full.endsWith(suffix) &&
            !full.endsWith(QStringLiteral(".tmp") + suffix) && full.size() > prefix.size() &&
            full.at(prefix.size()).isDigit())
            copies.append(full);
    }
    // The names carry the time of the copy, so the order of the text is the order of time.
    std::sort(copies.begin(), copies.end());
    return copies;
}

QString LocalStore::backupCorruptBlocking(const QByteArray &bytes) const {
    return keepDatedCopy(bytes, kCorruptSuffix);
}

QString LocalStore::keepDatedCopy(const QByteArray &bytes, const QString &suffix) const {
    const QStringList earlier = datedCopies(suffix);
    if (!earlier.isEmpty()) {
        QFile newest(earlier.last());
        // A damaged file read again and again (the training file is read by every step) is
        // the same damage, and a quit tried again finds the same file: one copy is enough.
        if (newest.size() == bytes.size() && newest.open(QIODevice::ReadOnly) &&
            newest.readAll() == bytes)
            return earlier.last();
    }
    if (!mayWrite()) return QString();
    const qint64 now = nowMicros();
    const QString stamp = QDateTime::fromMSecsSinceEpoch(now / 1000, Qt::UTC)
                              .toString(QStringLiteral("yyyyMMdd-HHmmss-zzz")) +
                          QString::number(now % 1000).rightJustified(3, u'0');
    makeFolder();
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString path = filePath() + u'.' + stamp +
                             (attempt == 0 ? QString() : u'_' + QString::number(attempt)) + suffix;
        try {
            writeFileThrough(path, bytes, path, /*fresh=*/true);
            return path;
        } catch (const NameTakenError &) {
            // Another writer's copy: it stays, and this one takes the next name.
            continue;
        } catch (const LocalStoreError &) {
            // A copy cut short by a full disk is no copy; the file is this store's own, made
            // by the open that failed no later than the write.
            QFile::remove(path);
            break;
        }
    }
    return QString();
}

bool LocalStore::isMissing() const {
    try {
        return !fileIsThere(filePath());
    } catch (const LocalStoreUnreadableError &) {
        return false;
    }
}

std::optional<FileIdentity> LocalStore::identityOnDisk() const {
#if defined(Q_OS_UNIX)
    struct stat info;
    if (::stat(QFile::encodeName(filePath()).constData(), &info) != 0) return std::nullopt;
    return identityOf(info);
#else
    const QFileInfo info(filePath());
    if (!info.exists()) return std::nullopt;
    return identityOf(info);
#endif
}

std::optional<FileIdentity> LocalStore::identityHolding(const QByteArray &utf8) const {
    const std::optional<FileIdentity> atPath = identityOnDisk();
    // Another size is another text: nothing needs to be read.
    if (!atPath || atPath->size != utf8.size() || !holdsExactly(*atPath, utf8)) return std::nullopt;
    m_run->saw(*atPath);
    return atPath;
}

#if defined(Q_OS_UNIX)
namespace {

// Why lstat could not look at a path of `folder`; none where nothing is at the path.
std::optional<QString> closedFolderOf(const QString &folder, int error) {
    if (error == ENOENT || error == ENOTDIR) return std::nullopt;
    return QStringLiteral("a pasta ") + folder + QStringLiteral(" não pode ser aberta (") +
           QString::fromStdString(systemReason(error)) + u')';
}

} // namespace
#endif

std::optional<QString> LocalStore::closedFolder() const {
#if defined(Q_OS_UNIX)
    struct stat info;
    if (::lstat(QFile::encodeName(filePath()).constData(), &info) == 0) return std::nullopt;
    return closedFolderOf(m_folder, errno);
#else
    return std::nullopt;
#endif
}

std::optional<QString> LocalStore::obstacle() const {
    const QString path = filePath();
#if defined(Q_OS_UNIX)
    const QByteArray native = QFile::encodeName(path);
    struct stat info;
    if (::lstat(native.constData(), &info) != 0) {
        const int error = errno;
        if (error == ENOTDIR)
            return QStringLiteral("um arquivo ocupa o lugar da pasta ") + m_folder;
        return closedFolderOf(m_folder, error);
    }
    if (S_ISLNK(info.st_mode) && ::stat(native.constData(), &info) != 0)
        return QStringLiteral("um atalho para um lugar que não existe ocupa o lugar de ") + path;
    if (S_ISDIR(info.st_mode)) return QStringLiteral("uma pasta ocupa o lugar de ") + path;
    if (!S_ISREG(info.st_mode))
        return QStringLiteral("algo que não é um arquivo ocupa o lugar de ") + path;
    if (::access(native.constData(), R_OK) != 0)
        return QStringLiteral("um arquivo que não pode ser lido ocupa o lugar de ") + path;
    return std::nullopt;
#else
    const QFileInfo info(path);
    if (!info.exists()) return std::nullopt;
    if (info.isDir()) return QStringLiteral("uma pasta ocupa o lugar de ") + path;
    if (!info.isReadable())
        return QStringLiteral("um arquivo que não pode ser lido ocupa o lugar de ") + path;
    return std::nullopt;
#endif
}

bool LocalStore::removeBlocking() const {
    const QString path = filePath();
    if (!QFileInfo::exists(path)) return true;
    if (!mayWrite()) return false;
    if (!QFile::remove(path) && QFileInfo::exists(path)) return false;
    m_run->saw(std::nullopt);
    return true;
}

} // namespace tessaly
