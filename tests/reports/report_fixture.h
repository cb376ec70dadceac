#pragma once

#include "core/app_context.h"
#include "core/app_state/app_state_notifier.h"
#include "core/auth/auth_service.h"
#include "presentation/kit/app_animations.h"
#include "presentation/kit/app_modal.h"
#include "presentation/kit/app_window.h"
#include "presentation/kit/user_feedback.h"
#include "report_season.h"
#include "support/run_task.h"
#include "support/test_context.h"

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace tessaly::test {

class ReportFixture : public ::testing::Test {
protected:
    void boot(const QString &serverUrl, QSize size = QSize(1280, 800)) {
        if (!m_saved) m_animations = appAnimationsEnabled();
        m_saved = true;
        setAppAnimationsEnabled(false);
        ctx = std::make_unique<TestContext>(serverUrl);
        notifier().build();
        runTask(notifier().whenLoaded());
        window = std::make_unique<AppWindow>();
        window->setThemePreset(AppThemePreset::darkBlue);
        window->resize(size);
        window->setFirstPage(new QWidget());
        window->show();
        settle();
    }
    void TearDown() override {
        window.reset();
        settle();
        ctx.reset();
        if (m_saved) setAppAnimationsEnabled(m_animations);
    }
    static void settle() {
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QApplication::processEvents();
        }
    }
    AppContext &context() { return *ctx->context; }
    AppStateNotifier &notifier() { return ctx->context->state(); }
    const AppState &state() { return notifier().state(); }
    template <typename T>
    T *topDialog() {
        const QList<AppModalRoute *> routes = window->openModals();
        if (routes.isEmpty()) return nullptr;
        return qobject_cast<T *>(routes.last()->dialog());
    }
    QString toastText() {
        AppToast *toast = currentAppToast(window.get());
        return toast ? toast->message() : QString();
    }

    std::unique_ptr<TestContext> ctx;
    std::unique_ptr<AppWindow> window;

private:
    bool m_animations = false;
    bool m_saved = false;
};

} // namespace tessaly::test
