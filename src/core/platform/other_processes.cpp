#include "core/platform/other_processes.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>

#if defined(Q_OS_UNIX)
#include <cerrno>
#include <csignal>
#include <ctime>
#include <fcntl.h>
#include <sys/types.h>
#include <unistd.h>
#endif

namespace tessaly {
namespace {

// The file name of the program that runs as `pid`, as QLockFile compares it with the program
// line; empty when this system does not tell.
QString programOf(qint64 pid) {
#if defined(Q_OS_LINUX)
    QString target = QFile::symLinkTarget(QStringLiteral("/proc/") + QString::number(pid) +
                                          QStringLiteral("/exe"));
    // A program replaced on disk (an update) while it runs is still the same program.
    const QString deleted = QStringLiteral(" (deleted)");
    if (target.endsWith(deleted)) target.chop(deleted.size());
    return target.isEmpty() ? QString() : QFileInfo(target).fileName();
#else
    Q_UNUSED(pid);
    return QString();
#endif
}

#if defined(Q_OS_LINUX)
// The fields of a /proc stat line after the name, the state first: "<pid> (<name>) <state> ...",
// where the name may hold anything, parentheses and spaces included.
QList<QByteArray> statFields(const QByteArray &stat) {
    const qsizetype close = stat.lastIndexOf(')');
    if (close < 0) return {};
    return stat.mid(close + 1).simplified().split(' ');
}

// When a process started, in clock ticks since the boot, from its stat fields (field 22 of the
// line); none where the system does not tell.
std::optional<quint64> startTicksIn(const QList<QByteArray> &fields) {
    return clockTicksIn(fields.value(19));
}

// The start of /proc/<pid>/<name>; empty when it cannot be read.
QByteArray procFile(const QByteArray &pid, const char *name) {
    const QByteArray path = "/proc/" + pid + '/' + name;
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return {};
    char buffer[4096];
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    ::close(fd);
    return got > 0 ? QByteArray(buffer, qsizetype(got)) : QByteArray();
}

bool endedState(const QList<QByteArray> &fields) {
    return !fields.isEmpty() && (fields.at(0) == "Z" || fields.at(0) == "X");
}

// A process whose first thread has ended still runs while another thread of it does.
bool anyThreadRuns(const QByteArray &pid) {
    const QDir tasks(QStringLiteral("/proc/") + QString::fromLatin1(pid) + QStringLiteral("/task"));
    const QStringList ids = tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &id : ids) {
        const QByteArray stat = procFile(pid + "/task/" + id.toLatin1(), "stat");
        if (!stat.isEmpty() && !endedState(statFields(stat))) return true;
    }
    return false;
}

// The effective user id in a /proc status text; none when it has none.
std::optional<uid_t> effectiveUser(const QByteArray &status) {
    for (const QByteArray &line : status.split('\n')) {
        if (!line.startsWith("Uid:")) continue;
        const QList<QByteArray> ids = line.mid(4).simplified().split(' ');
        bool ok = false;
        const qulonglong id = ids.value(1).toULongLong(&ok);
        if (ok) return uid_t(id);
    }
    return std::nullopt;
}
#endif

} // namespace

SeenProcess SeenProcess::lookAt(qint64 pid) {
    SeenProcess seen;
#if defined(Q_OS_UNIX)
    const auto id = pid_t(pid);
    if (id <= 0 || qint64(id) != pid) return seen;
    if (::kill(id, 0) != 0 && errno == ESRCH) return seen;
    seen.exists = true;
#if defined(Q_OS_LINUX)
    const QByteArray number = QByteArray::number(pid);
    const QList<QByteArray> fields = statFields(procFile(number, "stat"));
    // A process this one may not look at (another user's where /proc hides them) tells nothing:
    // it is not this user's.
    if (fields.size() < 20) return seen;
    seen.ended = endedState(fields) && !anyThreadRuns(number);
    constexpr qulonglong kKernelThread = 0x00200000; // PF_KTHREAD
    seen.kernelThread = (fields.at(6).toULongLong() & kKernelThread) != 0;
    const std::optional<uid_t> user = effectiveUser(procFile(number, "status"));
    seen.thisUsers = user && *user == ::geteuid();
    seen.startTicks = startTicksIn(fields);
    QString program = programOf(pid);
    if (program.isEmpty()) program = QString::fromUtf8(procFile(number, "comm").trimmed());
    if (!program.isEmpty()) seen.program = program;
#else
    // Without /proc: a process this one may signal is this user's; nothing else is told.
    seen.thisUsers = ::kill(id, 0) == 0;
#endif
#else
    Q_UNUSED(pid);
#endif
    return seen;
}

std::optional<quint64> clockTicksIn(const QByteArray &text) {
    const QByteArray digits = text.startsWith('+') ? text.mid(1) : text;
    if (digits.isEmpty()) return std::nullopt;
    for (const char c : digits)
        if (c < '0' || c > '9') return std::nullopt;
    bool inRange = false;
    const qulonglong ticks = digits.toULongLong(&inRange);
    return inRange ? std::optional<quint64>(quint64(ticks)) : std::nullopt;
}

std::optional<quint64> ownStartTicks() {
#if defined(Q_OS_LINUX)
    static const std::optional<quint64> ticks = startTicksIn(statFields(procFile("self", "stat")));
#else
    static const std::optional<quint64> ticks;
#endif
    return ticks;
}

QString ownProgramName() {
    const QString viaProc = programOf(QCoreApplication::applicationPid());
    if (!viaProc.isEmpty()) return viaProc;
    if (QCoreApplication::instance() != nullptr)
        return QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    return QString();
}

bool isThisProgram(const QString &program) {
    const QByteArray own = ownProgramName().toUtf8();
    const QByteArray seen = program.toUtf8();
    if (own.isEmpty() || seen.isEmpty()) return false;
    return seen == own || (seen.size() == 15 && own.startsWith(seen));
}

std::optional<double> wallClockStartOf(std::optional<quint64> startTicks) {
#if defined(Q_OS_LINUX)
    // The boot-time clock set against the wall clock.
    const long perSecond = ::sysconf(_SC_CLK_TCK);
    timespec sinceBoot{};
    timespec wall{};
    if (!startTicks || perSecond <= 0 || ::clock_gettime(CLOCK_BOOTTIME, &sinceBoot) != 0 ||
        ::clock_gettime(CLOCK_REALTIME, &wall) != 0)
        return std::nullopt;
    const auto seconds = [](const timespec &t) { return double(t.tv_sec) + t.tv_nsec / 1e9; };
    return seconds(wall) - (seconds(sinceBoot) - double(*startTicks) / double(perSecond));
#else
    Q_UNUSED(startTicks);
    return std::nullopt;
#endif
}

} // namespace tessaly
