#pragma once

#include <QObject>
#include <QPointer>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <coroutine>

namespace tessaly {

// Awaited (as neverResume) by a coroutine that finds, after a wait, that the object it works
// for is gone while what awaits it may not check for that itself: it is never resumed, so
// nothing after the wait runs and nothing up the chain goes on, as with a request whose network
// manager was deleted with the reply in flight. Its frame is left behind.
struct NeverResume {
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<>) const noexcept {}
    void await_resume() const noexcept {}
};
inline constexpr NeverResume neverResume{};

// Waits `delay` (precisely) on a timer that `owner` holds: when the owner goes before the time
// is up, the timer goes with it and the wait never ends.
QCoro::Task<> sleepHeldBy(QObject &owner, std::chrono::milliseconds delay);

// Lets the coroutines of an object that is not a QObject see whether the object still exists.
// The object keeps one as a member. A coroutine takes watch() before it awaits what may end
// after the object has gone (a worker, a job of the system) and checks it before touching the
// object again, as a screen checks its QPointer; it pauses with sleepFor, which never ends once
// the object is gone.
class Lifetime final {
public:
    Lifetime() = default;
    Lifetime(const Lifetime &) = delete;
    Lifetime &operator=(const Lifetime &) = delete;

    // Null once the owner is gone.
    QPointer<const QObject> watch() const { return &m_anchor; }
    QCoro::Task<> sleepFor(std::chrono::milliseconds delay) const {
        return sleepHeldBy(m_anchor, delay);
    }

private:
    mutable QObject m_anchor;
};

} // namespace tessaly
