/*
 * Reads Linux's boot-time clock, which counts suspended time; elsewhere it falls back to a
 * process-wide timer.
 */
#include "core/platform/monotonic_clock.h"

#include <QElapsedTimer>

#if defined(Q_OS_LINUX)
#include <time.h>
#endif

namespace tessaly {

qint64 monotonicMillis() {
#if defined(Q_OS_LINUX) && defined(CLOCK_BOOTTIME)
    timespec ts{};
    if (clock_gettime(CLOCK_BOOTTIME, &ts) == 0)
        return qint64(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
#endif
    // Started on first use, so fallback values count from that first call.
    static QElapsedTimer timer = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return timer.elapsed();
}

} // namespace tessaly
