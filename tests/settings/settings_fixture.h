#pragma once

#include "core/app_context.h"
#include "core/app_state/app_state_notifier.h"
#include "presentation/kit/app_animations.h"
#include "presentation/kit/app_modal.h"
#include "presentation/kit/app_window.h"
#include "presentation/kit/user_feedback.h"
#include "presentation/settings/settings_screen.h"
#include "presentation/settings/settings_widgets.h"
#include "support/run_task.h"
#include "support/test_context.h"

#include <QApplication>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace tessaly::test {

// The settings page pushed over a plain first page in a shown window, over a loaded state.
class SettingsFixture : public ::testing::Test {
protected:
    void open(const QString &serverUrl, QSize size = QSize(1000, 760)) {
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
        screen = new SettingsScreen(*ctx->context);
        window->pushPage(screen);
        window->show();
        settle();
    }
    void TearDown() override {
        window.reset();
        settle();
        ctx.reset();
        setAppAnimationsEnabled(m_animations);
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

    settings::SettingsRow *row(const QString &title) {
        settings::SettingsRow *r = screen->rowTitled(title);
        EXPECT_NE(r, nullptr) << title.toStdString();
        return r;
    }
    void tap(const QString &title) {
        if (auto *r = row(title)) r->click();
        settle();
    }
    // The dialog on top, as the type it is expected to be.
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
    QPointer<SettingsScreen> screen;

private:
    bool m_animations = false;
    bool m_saved = false;
};

} // namespace tessaly::test
