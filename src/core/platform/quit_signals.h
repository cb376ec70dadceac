#pragma once

#include <QObject>

class QSocketNotifier;

namespace tessaly {

// A log-out, a shutdown or Ctrl+C in a terminal ends the application with a signal (SIGTERM,
// SIGHUP, SIGINT), whose default action would end the process on the spot and lose whatever
// was not on disk yet. While an object of this class lives, those signals only write their
// number to a socket pair; its reading end wakes the event loop, which emits quitRequested, so
// the application can quit in order. A signal that was ignored at start (nohup) stays ignored.
//
// One object at a time per process: the handler knows the socket pair only through the
// process's own handler table. Without POSIX signals it does nothing.
class QuitSignals final : public QObject {
    Q_OBJECT
public:
    explicit QuitSignals(QObject *parent = nullptr);
    // Puts back the handlers that were in place before, unless the quit is under way.
    ~QuitSignals() override;

    // The process is ending in order from now on (its event loop has returned): a quit signal
    // that arrives before it has gone is the same quit, so this object leaves those signals
    // ignored when it goes instead of putting back a default action that would end the process
    // halfway, with a failure status.
    void quitUnderWay() { m_quitUnderWay = true; }

    // Whether the handlers are in place.
    bool isInstalled() const { return m_notifier != nullptr; }

signals:
    // Once per signal received, on the thread of this object.
    void quitRequested(int signalNumber);

private:
    void readSignals();

    int m_readEnd = -1;
    int m_writeEnd = -1;
    QSocketNotifier *m_notifier = nullptr;
    bool m_quitUnderWay = false;
};

} // namespace tessaly
