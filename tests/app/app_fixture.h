/*
 * Helpers for tests that run the whole app over a temporary folder. settle flushes deferred
 * deletions and pending events. ScriptedInstaller::run and AppTest::held are coroutines that poll
 * a flag every 5 ms, so a test decides when an install or an update check ends; both count their
 * calls and the runs still in flight. AppTest turns animations off for its lifetime, builds an
 * AppContext and then a TessalyApp in start, and on destruction releases and waits for held checks
 * before dropping the context. Call makeContext before start to choose the server; otherwise start
 * uses a default address.
 */
#pragma once

#include "core/app_context.h"
#include "core/app_state/app_state_notifier.h"
#include "core/platform/memory_credential_store.h"
#include "core/platform/settings_preferences.h"
#include "presentation/app/tessaly_app.h"
#include "presentation/app/update_available_screen.h"
#include "presentation/app/update_aware_home.h"
#include "presentation/kit/app_animations.h"
#include "support/run_task.h"
#include "support/test_context.h"

#include <QApplication>
#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTest>

#include <qcoro/qcorotimer.h>

#include <gtest/gtest.h>

#include <memory>

namespace tessaly::test {

using namespace std::chrono_literals;

// DeferredDelete is sent explicitly so deleteLater requests are carried out here as well. Several
// rounds are run because each one can post more deletions and events.
inline void settle() {
    for (int i = 0; i < 4; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
    }
}

inline UpdateInfo offeredUpdate(QStringList notes = {QStringLiteral("Relatórios mais rápidos"),
                                                     QStringLiteral("Correções no placar")}) {
    UpdateInfo info;
    info.version = QStringLiteral("1.4.0");
    info.url = QStringLiteral("https://downloads.example.com/Tessaly-1.4.0.zip");
    info.notes = std::move(notes);
    info.sha256 = QString(64, u'a');
    return info;
}

// An installer the test drives: it reports what the test asks and ends when told. One still
// running when the test ends is ended then: it refers to this object.
struct ScriptedInstaller {
    ScriptedInstaller() = default;
    ScriptedInstaller(const ScriptedInstaller &) = delete;
    ScriptedInstaller &operator=(const ScriptedInstaller &) = delete;
    // Setting finish ends a running run loop; the destructor then waits up to 20 s for running to
    // drop to 0 before the object goes.
    ~ScriptedInstaller() {
        finish = true;
        EXPECT_TRUE(QTest::qWaitFor([this] { return running == 0; }, 20000));
    }

    int calls = 0;
    int running = 0;
    bool finish = false;
    std::optional<QString> answer;
    std::optional<QString> raise;
    UpdateService::ProgressCallback progress;

    detail::UpdateAvailableScreen::Installer function() {
        // Not a coroutine itself: the screen may drop its copy of this function mid-run.
        return [this](UpdateInfo, UpdateService::ProgressCallback onProgress) {
            return run(this, onProgress);
        };
    }

private:
    static QCoro::Task<std::optional<QString>> run(ScriptedInstaller *self,
                                                   UpdateService::ProgressCallback onProgress) {
        // calls counts every start, while running counts the runs still waiting.
        ++self->calls;
        ++self->running;
        // The latest progress callback is kept so the test can report progress through it.
        self->progress = onProgress;
        while (!self->finish) {
            QCoro::Task<> pause = QCoro::sleepFor(5ms);
            co_await pause;
        }
        // finish is reset, so a later run waits for the next request.
        self->finish = false;
        --self->running;
        // When raise is set, the task fails with that message instead of returning answer.
        if (self->raise) throw std::runtime_error(self->raise->toStdString());
        co_return self->answer;
    }
};

// An application context over a temporary folder and a server address, with animations off.
class AppTest : public ::testing::Test {
protected:
    AppTest() {
        // The current setting is saved so the destructor can restore it.
        m_animations = appAnimationsEnabled();
        setAppAnimationsEnabled(false);
    }
    ~AppTest() override {
        // The app goes first, before the checks are released and the context is dropped.
        app.reset();
        // A held check refers to this fixture: it is let go and waited for.
        releaseCheck = true;
        EXPECT_TRUE(QTest::qWaitFor([this] { return heldChecks == 0; }, 20000));
        settle();
        context.reset();
        setAppAnimationsEnabled(m_animations);
    }

    AppContext &makeContext(const QString &serverUrl,
                            std::unique_ptr<ProcessLauncher> launcher = {},
                            UpdateService::Options updates = {},
                            FolderWriteGate *writeGate = nullptr) {
        // Data and settings both live in the temporary folder. Calling this again replaces the
        // context.
        AppContext::Options options;
        options.serverUrl = serverUrl;
        options.dataFolder = dir.filePath(QStringLiteral("data"));
        options.credentials = std::make_unique<MemoryCredentialStore>();
        options.preferences =
            std::make_unique<SettingsPreferences>(dir.filePath(QStringLiteral("settings.ini")));
        options.processLauncher = std::move(launcher);
        options.updates = std::move(updates);
        options.writeGate = writeGate;
        context = std::make_unique<AppContext>(std::move(options));
        return *context;
    }

    static TessalyApp::Options withCheck(UpdateCheckProvider::Check check,
                                         detail::UpdateAvailableScreen::Installer installer = {}) {
        TessalyApp::Options options;
        options.updateCheck = std::move(check);
        options.installer = std::move(installer);
        return options;
    }

    TessalyApp &start(TessalyApp::Options options = {}) {
        if (!context) makeContext(QStringLiteral("http://127.0.0.1:9"));
        // A caller's own debug log is kept; otherwise lines are collected in debugLines.
        if (!options.debugLog)
            options.debugLog = [this](const QString &line) { debugLines.append(line); };
        app = std::make_unique<TessalyApp>(*context, std::move(options));
        // The window is shown and events are settled before the app is returned.
        app->window().resize(1000, 720);
        app->window().show();
        settle();
        return *app;
    }

    // A check that answers what the test says, when the test says.
    UpdateCheckProvider::Check heldCheck(UpdateCheckResult result) {
        return [this, result] { return held(this, result); };
    }
    static QCoro::Task<UpdateCheckResult> held(AppTest *self, UpdateCheckResult result) {
        ++self->checkCalls;
        ++self->heldChecks;
        // releaseCheck is never reset, so once it is set every waiting check returns at its next 5
        // ms poll.
        while (!self->releaseCheck) {
            QCoro::Task<> pause = QCoro::sleepFor(5ms);
            co_await pause;
        }
        --self->heldChecks;
        co_return result;
    }

    QTemporaryDir dir;
    std::unique_ptr<AppContext> context;
    std::unique_ptr<TessalyApp> app;
    QStringList debugLines;
    int checkCalls = 0;
    int heldChecks = 0;
    bool releaseCheck = false;

private:
    bool m_animations = false;
};

} // namespace tessaly::test
