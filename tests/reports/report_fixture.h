/*
 * Gives report tests a boot step that opens the themed window at a server address, 1280×800 unless
 * another size is given, and lets it settle before any check runs.
 */
#pragma once

#include "core/auth/auth_service.h"
#include "presentation/kit/app_animations.h"
#include "presentation/kit/user_feedback.h"
#include "report_season.h"
#include "support/run_task.h"
#include "support/window_test.h"

#include <QTest>

#include <functional>

namespace tessaly::test {

class ReportFixture : public WindowTest {
protected:
    void boot(const QString &serverUrl, QSize size = QSize(1280, 800)) {
        openThemed(serverUrl, size);
        settle();
    }
};

} // namespace tessaly::test
