/*
 * Collects every Qt log message into one list while an instance lives. Construction installs a
 * process-wide handler that finds the instance through a static pointer, and destruction puts back
 * the handler it replaced. A mutex guards the list, since other threads log too.
 */
#pragma once

#include <QMutex>
#include <QMutexLocker>
#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace tessaly::test {

// Collects the debug log, which the worker thread writes to as well.
class LogCapture {
public:
    LogCapture() {
        instance() = this;
        m_previous = qInstallMessageHandler(&LogCapture::handle);
    }
    ~LogCapture() {
        qInstallMessageHandler(m_previous);
        instance() = nullptr;
    }
    // Returns a copy taken under the lock, so the caller may read it while other threads go on
    // logging.
    QStringList lines() {
        QMutexLocker lock(&m_mutex);
        return m_lines;
    }

private:
    static LogCapture *&instance() {
        static LogCapture *current = nullptr;
        return current;
    }
    static void handle(QtMsgType, const QMessageLogContext &, const QString &message) {
        // Messages are only stored, never passed on to the earlier handler, and with no instance
        // set they are dropped.
        if (LogCapture *self = instance()) {
            QMutexLocker lock(&self->m_mutex);
            self->m_lines.append(message);
        }
    }
    QMutex m_mutex;
    QStringList m_lines;
    QtMessageHandler m_previous = nullptr;
};

} // namespace tessaly::test
