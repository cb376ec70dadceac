// What the lock tests read of other processes in /proc, and how they make one of another user, a
// live copy of the test, or a file of another time: one version for every test that needs them.
#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QTest>

#include <csignal>
#include <ctime>
#include <fcntl.h>
#include <grp.h>
#include <optional>
#include <pthread.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tessaly::test {

// The state letter of a process's first thread in /proc ('Z' for one that has ended).
inline char processStateOf(pid_t pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) return '?';
    const QByteArray line = stat.readAll();
    const qsizetype close = line.lastIndexOf(')');
    return close >= 0 && close + 2 < line.size() ? line.at(close + 2) : '?';
}

// A process's start in clock ticks since the boot (field 22 of /proc's stat line); empty when
// /proc does not tell.
inline QByteArray startTicksOf(qint64 pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) return {};
    const QByteArray line = stat.readAll();
    return line.mid(line.lastIndexOf(')') + 1).simplified().split(' ').value(19);
}

// When a process started, in seconds since the epoch as the wall clock reads now: the boot's
// time (/proc/stat's btime) and its start ticks. 0 when /proc does not tell.
inline qint64 startedAtOf(qint64 pid) {
    QFile stat(QStringLiteral("/proc/stat"));
    if (!stat.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray &line : stat.readAll().split('\n'))
        if (line.startsWith("btime "))
            return line.mid(6).trimmed().toLongLong() +
                   startTicksOf(pid).toLongLong() / ::sysconf(_SC_CLK_TCK);
    return 0;
}

// Another start than `ticks`: the same id taken by a later process.
inline QByteArray anotherStart(const QByteArray &ticks) {
    return QByteArray::number(ticks.toULongLong() + 1);
}

// The first process of /proc whose stat fields after the program's name (state first) `wanted`
// takes; 0 when none.
template <typename Wanted>
qint64 firstProcessWhere(Wanted wanted) {
    const QStringList ids = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
    for (const QString &id : ids) {
        bool number = false;
        const qint64 pid = id.toLongLong(&number);
        if (!number) continue;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly)) continue;
        const QByteArray line = stat.readAll();
        if (wanted(line.mid(line.lastIndexOf(')') + 1).simplified().split(' '))) return pid;
    }
    return 0;
}

// A kernel thread, as /proc tells it (PF_KTHREAD in its flags); 0 when none is visible here.
inline qint64 someKernelThread() {
    return firstProcessWhere([](const QList<QByteArray> &fields) {
        return fields.size() > 6 && (fields.at(6).toULongLong() & 0x00200000) != 0;
    });
}

// In a child about to run: becomes `user`, with no other groups. Only calls that are safe there.
inline bool becomeUser(uid_t user) {
    return ::setgroups(0, nullptr) == 0 && ::setgid(user) == 0 && ::setuid(user) == 0;
}

// The first process found whose parent is `parent` (the program `unshare -f` runs); 0 when none.
inline qint64 childOf(qint64 parent) {
    return firstProcessWhere([parent](const QList<QByteArray> &fields) {
        return fields.value(1).toLongLong() == parent;
    });
}

inline void *runForever(void *) {
    for (;;) ::pause();
}

// A copy of this program, forked from it, that runs until the guard goes: as another user where
// given, and with its first thread ended while another one runs on where asked.
class LiveCopy {
public:
    explicit LiveCopy(std::optional<uid_t> user = std::nullopt, bool firstThreadEnds = false) {
        int ready[2];
        if (::pipe(ready) != 0) return;
        m_pid = ::fork();
        if (m_pid == 0) {
            // Only what is safe in the child of a process with threads, thread creation aside.
            if (user && !becomeUser(*user)) ::_exit(127);
            if (firstThreadEnds) {
                pthread_t thread;
                if (::pthread_create(&thread, nullptr, runForever, nullptr) != 0) ::_exit(126);
                (void)!::write(ready[1], "r", 1);
                // Ends this thread alone, with no unwinding through the test that forked.
                ::syscall(SYS_exit, 0);
            }
            (void)!::write(ready[1], "r", 1);
            runForever(nullptr);
        }
        ::close(ready[1]);
        char got = 0;
        m_ready = m_pid > 0 && ::read(ready[0], &got, 1) == 1;
        ::close(ready[0]);
        if (m_ready && firstThreadEnds)
            m_ready = QTest::qWaitFor([this] { return processStateOf(m_pid) == 'Z'; }, 30000);
    }
    ~LiveCopy() {
        if (m_pid <= 0) return;
        ::kill(m_pid, SIGKILL);
        ::waitpid(m_pid, nullptr, 0);
    }
    LiveCopy(const LiveCopy &) = delete;
    LiveCopy &operator=(const LiveCopy &) = delete;

    qint64 pid() const { return m_ready ? m_pid : 0; }

private:
    pid_t m_pid = -1;
    bool m_ready = false;
};

// Dates the file `seconds` from now (before it when negative).
inline bool dateBy(const QString &path, qint64 seconds) {
    const timespec when[2] = {{::time(nullptr) + seconds, 0}, {::time(nullptr) + seconds, 0}};
    return ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), when, 0) == 0;
}

} // namespace tessaly::test
