#pragma once

#include <QObject>
#include <QString>

#include <chrono>
#include <memory>

class QLocalServer;
class QLockFile;

namespace tessaly {

// One running application per data folder. Two processes over one folder would each write
// the data file from their own memory, and the last writer would silently win; so the first
// process holds a lock file in the folder for its whole run, and a later launch hands over to
// it instead of starting. A lock left by a process that died is taken over.
//
// The holder listens on a local socket named after the folder; a later launch asks it there
// to bring its window to the front and waits for the answer.
class SingleInstance final : public QObject {
    Q_OBJECT
public:
    enum class Outcome {
        // This process holds the folder (or the folder cannot hold a lock at all).
        acquired,
        // Another process holds the folder and has brought its window to the front.
        handedOver,
        // Another process holds the folder but did not answer.
        unreachable,
    };

    static constexpr auto kLockFileName = "tessaly.lock";

    explicit SingleInstance(QString folder, QObject *parent = nullptr);
    // Lets the folder go: the lock file is removed and the socket closed.
    ~SingleInstance() override;

    // Reads and writes nothing in the folder but the lock file (the folder is created when
    // missing). Blocks for at most `answerWithin` while another process is asked to show.
    Outcome acquire(std::chrono::milliseconds answerWithin = std::chrono::seconds(3));
    bool holdsLock() const;

    // The name of the local socket of a folder: the same for every spelling of its path.
    static QString serverNameFor(const QString &folder);

signals:
    // A later launch over the same folder asked this process to show its window.
    void showRequested();

private:
    void listen();
    void onConnection();

    QString m_folder;
    std::unique_ptr<QLockFile> m_lock;
    QLocalServer *m_server = nullptr;
};

} // namespace tessaly
