#include "core/platform/quit_signals.h"

#include <QDebug>
#include <QSocketNotifier>
#include <QtGlobal>

#if defined(Q_OS_UNIX)
#include <atomic>
#include <cerrno>
#include <csignal>
#include <iterator>
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace tessaly {

#if defined(Q_OS_UNIX)
namespace {

constexpr int kQuitSignals[] = {SIGTERM, SIGINT, SIGHUP};
constexpr int kSignalCount = int(std::size(kQuitSignals));

// What a handler may reach: a lock-free integer (async-signal-safe), never an object.
std::atomic<int> quitSignalWriteEnd{-1};
// The actions in place before; restored when the object goes.
struct sigaction previousActions[kSignalCount];
bool replacedAction[kSignalCount] = {};

// Nothing but write(2), which is async-signal-safe; errno is the interrupted code's.
void onQuitSignal(int number) {
    const int savedErrno = errno;
    const int fd = quitSignalWriteEnd.load(std::memory_order_relaxed);
    if (fd >= 0) {
        const unsigned char byte = static_cast<unsigned char>(number);
        // A full pipe means the application has quit requests it has not read yet: enough.
        [[maybe_unused]] const ssize_t written = ::write(fd, &byte, 1);
    }
    errno = savedErrno;
}

} // namespace

QuitSignals::QuitSignals(QObject *parent) : QObject(parent) {
    if (quitSignalWriteEnd.load() >= 0) {
        qWarning().noquote() << QStringLiteral("AVISO: sinais de encerramento já atendidos");
        return;
    }
    int ends[2];
    // Non-blocking: a handler never waits; close-on-exec: started programs do not inherit it.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, ends) != 0) {
        qWarning().noquote() << QStringLiteral("AVISO: sinais de encerramento sem canal: ") +
                                    qt_error_string(errno);
        return;
    }
    m_readEnd = ends[0];
    m_writeEnd = ends[1];
    quitSignalWriteEnd.store(m_writeEnd);
    m_notifier = new QSocketNotifier(qintptr(m_readEnd), QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &QuitSignals::readSignals);

    for (int i = 0; i < kSignalCount; ++i) {
        struct sigaction action = {};
        action.sa_handler = onQuitSignal;
        sigemptyset(&action.sa_mask);
        // System calls the signal interrupts go on instead of failing with EINTR.
        action.sa_flags = SA_RESTART;
        if (::sigaction(kQuitSignals[i], nullptr, &previousActions[i]) != 0) continue;
        // Started under nohup (or the like): whoever started it wants that signal ignored.
        if (previousActions[i].sa_handler == SIG_IGN) continue;
        replacedAction[i] = ::sigaction(kQuitSignals[i], &action, nullptr) == 0;
    }
}

QuitSignals::~QuitSignals() {
    if (m_readEnd < 0) return;
    for (int i = 0; i < kSignalCount; ++i) {
        if (replacedAction[i]) {
            if (m_quitUnderWay) {
                struct sigaction ignore = {};
                ignore.sa_handler = SIG_IGN;
                sigemptyset(&ignore.sa_mask);
                ::sigaction(kQuitSignals[i], &ignore, nullptr);
            } else {
                ::sigaction(kQuitSignals[i], &previousActions[i], nullptr);
            }
        }
        replacedAction[i] = false;
    }
    quitSignalWriteEnd.store(-1);
    delete m_notifier;
    m_notifier = nullptr;
    ::close(m_writeEnd);
    ::close(m_readEnd);
}

void QuitSignals::readSignals() {
    unsigned char numbers[16];
    for (;;) {
        const ssize_t got = ::read(m_readEnd, numbers, sizeof numbers);
        if (got <= 0) return;
        for (ssize_t i = 0; i < got; ++i) emit quitRequested(int(numbers[i]));
    }
}

#else

QuitSignals::QuitSignals(QObject *parent) : QObject(parent) {}
QuitSignals::~QuitSignals() = default;
void QuitSignals::readSignals() {}

#endif

} // namespace tessaly
