#include "core/utils/lifetime.h"

#include <QTimer>

#include <qcoro/qcorotimer.h>

namespace tessaly {

QCoro::Task<> sleepHeldBy(QObject &owner, std::chrono::milliseconds delay) {
    // Held by the owner, not by this frame: deleting the owner deletes the timer, and QCoro
    // never resumes a wait on a deleted timer.
    QPointer<QTimer> timer = new QTimer(&owner);
    timer->setSingleShot(true);
    timer->setTimerType(Qt::PreciseTimer);
    timer->start(delay);
    QTimer *const waited = timer.data();
    co_await waited;
    // Resumed from inside the timer's own signal.
    if (timer) timer->deleteLater();
}

} // namespace tessaly
