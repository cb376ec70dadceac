#pragma once

#include <QTest>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <optional>
#include <type_traits>

namespace tessaly::test {

// Runs the event loop until the task has finished and hands back its result, or throws what
// it threw (QCoro::waitFor would lose the exception and never return).
template <typename T>
T runTask(QCoro::Task<T> task, std::chrono::milliseconds limit = std::chrono::seconds(120)) {
    std::conditional_t<std::is_void_v<T>, bool, std::optional<T>> result{};
    std::exception_ptr error;
    bool done = false;
    auto wrapper = [&]() -> QCoro::Task<void> {
        try {
            if constexpr (std::is_void_v<T>) {
                co_await std::move(task);
            } else {
                result = co_await std::move(task);
            }
        } catch (...) {
            error = std::current_exception();
        }
        done = true;
    };
    auto running = wrapper();
    if (!QTest::qWaitFor([&] { return done; }, int(limit.count()))) {
        // The task still refers to this frame; there is no safe way to go on.
        std::fprintf(stderr, "runTask: the task did not finish in time\n");
        std::abort();
    }
    if (error) std::rethrow_exception(error);
    if constexpr (!std::is_void_v<T>) return std::move(*result);
}

} // namespace tessaly::test
