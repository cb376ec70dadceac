#pragma once

#include <QByteArray>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>
#include <stdexcept>

namespace tessaly {

// The error of the step of LocalStore::write that failed.
class LocalStoreError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One text file, read whole and replaced whole. A write goes to a temporary sibling that
// a rename puts in the file's place, so the file is never half-written. While the file is
// missing, a read falls back to the newest temporary sibling, and once to a copy of the
// former product's file (the folder path with "Tessaly" replaced by "Varnholt").
//
// A store holds no open files and no cache; it is a value that may be copied to a worker
// thread. The asynchronous operations run their file work on Qt's global thread pool; the
// ...Blocking forms do it on the calling thread, for callers already off the UI thread.
// Callers never have two writes of one file in flight at once.
class LocalStore {
public:
    // Moves the complete temporary file over the store's file; throws LocalStoreError.
    using RenameFunction = std::function<void(const QString &from, const QString &to)>;

    LocalStore(QString folder, QString fileName);
    // The store of fileName in the application support folder (QStandardPaths'
    // AppDataLocation, which carries the product name).
    static LocalStore inAppSupportFolder(const QString &fileName);

    QString folder() const { return _folder; }
    QString fileName() const { return _fileName; }
    QString filePath() const;
    QString corruptCopyPath() const { return filePath() + QStringLiteral(".corrupt"); }

    // Never fails: any error, and text that is not valid UTF-8, gives none.
    QCoro::Task<std::optional<QString>> read() const;
    // Throws LocalStoreError after removing its own temporary file; the old file stays.
    QCoro::Task<void> write(QString text) const;
    // Keeps the text in the corrupt copy; errors are ignored.
    QCoro::Task<void> backupCorrupt(QString text) const;

    // The file's bytes when they are valid UTF-8.
    std::optional<QByteArray> readBlocking() const;
    void writeBlocking(const QByteArray &utf8) const;
    void backupCorruptBlocking(const QByteArray &utf8) const;

    // Replaces the rename step, so that tests can watch writes or make the rename fail.
    void setRenameFunction(RenameFunction rename) { _rename = std::move(rename); }
    // The atomic replace used by default.
    static void renameReplacing(const QString &from, const QString &to);

private:
    QString _folder;
    QString _fileName;
    RenameFunction _rename;
};

} // namespace tessaly
