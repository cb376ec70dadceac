#include "core/app_state/local_store.h"

#include <QCoroFuture>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <system_error>

#if defined(Q_OS_UNIX)
#include <unistd.h>
#elif defined(Q_OS_WIN)
#include <io.h>
#endif

namespace tessaly {
namespace {

const QString kProductName = QStringLiteral("Tessaly");
const QString kFormerProductName = QStringLiteral("Varnholt");

std::optional<QByteArray> readUtf8File(const QString &path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
    QByteArray bytes = f.readAll();
    if (f.error() != QFileDevice::NoError || !bytes.isValidUtf8()) return std::nullopt;
    return bytes;
}

// Pushes the bytes to the disk, not only to the operating system's cache, so that the
// rename that follows never exposes a file whose content is still in flight.
bool syncToDisk(QFile &f) {
    if (!f.flush()) return false;
#if defined(Q_OS_UNIX)
    return ::fsync(f.handle()) == 0;
#elif defined(Q_OS_WIN)
    return ::_commit(f.handle()) == 0;
#else
    return true;
#endif
}

// Creates or truncates the file and writes the bytes through to the disk.
void writeFileThrough(const QString &path, const QByteArray &bytes) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw LocalStoreError(
            ("não foi possível abrir " + path + ": " + f.errorString()).toStdString());
    if (f.write(bytes) != bytes.size() || !syncToDisk(f))
        throw LocalStoreError(
            ("não foi possível gravar " + path + ": " + f.errorString()).toStdString());
    f.close();
    if (f.error() != QFileDevice::NoError)
        throw LocalStoreError(
            ("não foi possível fechar " + path + ": " + f.errorString()).toStdString());
}

qint64 microsSinceEpoch() {
    using namespace std::chrono;
    return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
}

} // namespace

LocalStore::LocalStore(QString folder, QString fileName)
    : _folder(std::move(folder)), _fileName(std::move(fileName)) {}

LocalStore LocalStore::inAppSupportFolder(const QString &fileName) {
    return LocalStore(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation), fileName);
}

QString LocalStore::filePath() const { return _folder + u'/' + _fileName; }

void LocalStore::renameReplacing(const QString &from, const QString &to) {
    std::error_code ec;
    std::filesystem::rename(std::filesystem::path(from.toStdU16String()),
                            std::filesystem::path(to.toStdU16String()), ec);
    if (ec)
        throw LocalStoreError(
            ("não foi possível renomear " + from + " para " + to + ": ").toStdString() +
            ec.message());
}

std::optional<QByteArray> LocalStore::readBlocking() const {
    const QString path = filePath();
    if (QFileInfo::exists(path)) return readUtf8File(path);

    // An interrupted write may have left complete temporary files; the newest wins.
    const QDir dir(_folder);
    if (dir.exists()) {
        const QString prefix = path + u'.';
        QStringList candidates;
        for (const QFileInfo &entry :
             dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System)) {
            const QString full = _folder + u'/' + entry.fileName();
            if (full.startsWith(prefix) && full.endsWith(u".tmp")) candidates.append(full);
        }
        if (!candidates.isEmpty()) {
            std::sort(candidates.begin(), candidates.end());
            return readUtf8File(candidates.last());
        }
    }

    // Data of the product's former name is copied over once; the original stays.
    if (path.contains(kProductName)) {
        QString former = path;
        former.replace(kProductName, kFormerProductName);
        if (former != path && QFileInfo::exists(former)) {
            QDir().mkpath(_folder);
            QFile::copy(former, path);
        }
    }
    if (QFileInfo::exists(path)) return readUtf8File(path);
    return std::nullopt;
}

void LocalStore::writeBlocking(const QByteArray &utf8) const {
    const QString path = filePath();
    const QString temporary =
        path + u'.' + QString::number(microsSinceEpoch()) + QStringLiteral(".tmp");
    try {
        QDir().mkpath(_folder);
        writeFileThrough(temporary, utf8);
        if (_rename)
            _rename(temporary, path);
        else
            renameReplacing(temporary, path);
    } catch (...) {
        if (QFileInfo::exists(temporary)) QFile::remove(temporary);
        throw;
    }
}

void LocalStore::backupCorruptBlocking(const QByteArray &utf8) const {
    try {
        QDir().mkpath(_folder);
        writeFileThrough(corruptCopyPath(), utf8);
    } catch (const LocalStoreError &) {}
}

QCoro::Task<std::optional<QString>> LocalStore::read() const {
    const LocalStore store = *this;
    // Futures are named: GCC 12 mishandles temporaries inside a co_await expression.
    QFuture<std::optional<QByteArray>> reading =
        QtConcurrent::run([store] { return store.readBlocking(); });
    const std::optional<QByteArray> bytes = co_await reading;
    if (!bytes) co_return std::nullopt;
    co_return QString::fromUtf8(*bytes);
}

QCoro::Task<void> LocalStore::write(QString text) const {
    const LocalStore store = *this;
    QFuture<std::optional<std::string>> writing =
        QtConcurrent::run([store, bytes = text.toUtf8()]() -> std::optional<std::string> {
            try {
                store.writeBlocking(bytes);
                return std::nullopt;
            } catch (const std::exception &e) {
                return std::string(e.what());
            }
        });
    const std::optional<std::string> error = co_await writing;
    if (error) throw LocalStoreError(*error);
}

QCoro::Task<void> LocalStore::backupCorrupt(QString text) const {
    const LocalStore store = *this;
    QFuture<void> backing =
        QtConcurrent::run([store, bytes = text.toUtf8()] { store.backupCorruptBlocking(bytes); });
    co_await backing;
}

} // namespace tessaly
