#pragma once

#include "core/app_context.h"
#include "core/app_state/app_state_notifier.h"
#include "presentation/kit/app_window.h"
#include "support/server_process.h"
#include "support/test_context.h"
#include "support/window_helpers.h"

#include <QString>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace tessaly::test {

// A test that shows screens in a window over a context of its own, animations off. The
// test makes `ctx` and `window`; they are closed after it, the window first.
class WindowTest : public ::testing::Test {
protected:
    void TearDown() override {
        window.reset();
        settle();
        ctx.reset();
    }

    // A loaded state with no reachable server, in a shown window with a plain first page.
    void openOffline(QSize size = QSize(1280, 800)) {
        ctx = loadedContext(QStringLiteral("http://127.0.0.1:9"));
        window = shownWindow(size);
    }

    // A loaded state over `serverUrl` in a shown window of `size`, in the dark blue theme; with
    // `writeGate`, the data folder's writes ask it.
    void openThemed(const QString &serverUrl, QSize size, FolderWriteGate *writeGate = nullptr) {
        ctx = loadedContext(serverUrl, writeGate);
        window = shownWindow(size, nullptr, AppThemePreset::darkBlue);
    }

    static void settle() { settleEvents(); }

    AppContext &context() { return *ctx->context; }
    AppStateNotifier &notifier() { return ctx->context->state(); }
    const AppState &state() { return notifier().state(); }

    // The dialog on top once one named `name` is there.
    QWidget *dialog(const QString &name) { return waitForDialog(*window, name); }
    bool noDialogOpen() { return waitNoDialogOpen(*window); }
    // The dialog on top, as the type it is expected to be.
    template <typename T>
    T *topDialog() {
        return topDialogOf<T>(*window);
    }
    QString toastText() { return currentToastText(*window); }
    template <typename T = QWidget>
    static T *child(QWidget *parent, const QString &name) {
        return parent ? parent->findChild<T *>(name) : nullptr;
    }

    AnimationsOff animationsOff;
    std::unique_ptr<TestContext> ctx;
    std::unique_ptr<AppWindow> window;
};

// A WindowTest with a real server started once for the suite.
class ServerWindowTest : public WindowTest {
protected:
    static void SetUpTestSuite() { server = new ServerProcess(); }
    static void TearDownTestSuite() {
        delete server;
        server = nullptr;
    }

    static inline ServerProcess *server = nullptr;
};

} // namespace tessaly::test
