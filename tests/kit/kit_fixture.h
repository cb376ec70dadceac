#pragma once

#include "core/theme/app_tokens.h"
#include "presentation/kit/app_animations.h"
#include "presentation/kit/app_window.h"
#include "support/window_helpers.h"
#include "support/window_test.h"

#include <QApplication>
#include <QCoreApplication>
#include <QObject>
#include <QTest>

#include <qcoro/qcorotask.h>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace tessaly::test {

// A shown window with one plain first page, animations off unless a test turns them on.
class KitFixture : public WindowTest {
protected:
    void SetUp() override {
        home = new QWidget();
        window = shownWindow(QSize(1000, 700), home, AppThemePreset::darkBlue);
        settle();
    }

    // The outcome of a task once it has finished, or none when it does not within `ms`.
    template <typename T>
    static std::optional<T> resultOf(QCoro::Task<T> &&task, int ms = 20000) {
        auto done = std::make_shared<std::optional<T>>();
        QObject context;
        QCoro::connect(std::move(task), &context, [done](T value) { *done = std::move(value); });
        (void)QTest::qWaitFor([&] { return done->has_value(); }, ms);
        return *done;
    }

    // The outcome of a dialog closed without a value.
    static std::optional<std::optional<int>> closedWithoutValue() { return std::optional<int>(); }

    QWidget *home = nullptr;
};

} // namespace tessaly::test
