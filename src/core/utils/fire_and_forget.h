#pragma once

#include <QString>

#include <qcoro/qcorotask.h>

#include <exception>
#include <utility>

namespace tessaly {

namespace detail {

// Writes "<label>: <what the exception says>" to the warning log.
void logDroppedFailure(const QString &label, std::exception_ptr failure);

template <typename T>
QCoro::Task<void> awaitAndLog(QCoro::Task<T> task, QString label) {
    try {
        co_await task;
    } catch (...) {
        logDroppedFailure(label, std::current_exception());
    }
}

} // namespace detail

// Lets a started task run on without anyone awaiting it. QCoro keeps a failure of a task
// nobody awaits in its promise and drops it unseen; this awaits the task on its own and writes
// any failure to the warning log under `label`, so a broken background step leaves a trace.
template <typename T>
void fireAndForget(QCoro::Task<T> task, QString label) {
    // The watcher's frame owns the task; dropping the returned handle does not stop it.
    [[maybe_unused]] auto watcher = detail::awaitAndLog(std::move(task), std::move(label));
}

} // namespace tessaly
