/*
 * Tests the start-up gate of TessalyApp, whose update check comes from the fixture through
 * withCheck. The auth flow shows while the check runs, and it stays after a check that finds
 * nothing or fails. A newer version closes every page and dialog and leaves only the update
 * screen. Each test sets releaseCheck to let a heldCheck answer, so it can act on the window
 * before the answer arrives. Publishing a new AppState through the context's notifier redraws the
 * theme and the language. The last test runs a real server process and a fake launcher, and checks
 * that the data is written before the process ends.
 */
#include "../update/update_fixture.h"
#include "app_fixture.h"
#include "presentation/kit/app_modal.h"
#include "presentation/kit/app_text.h"
#include "support/server_process.h"

#include <QAbstractButton>
#include <QPointer>

namespace tessaly::test {
namespace {

using Gate = AppTest;

// Opens a dialog over the window, as a screen of the flow would.
QPointer<AppModalRoute> openDialog(QWidget *from) {
    // Not dismissible, and its result handler ignores the value, so only the app can close it;
    // callers watch the returned QPointer go null.
    QPointer<AppModalRoute> route =
        detail::openModalRoute(from, /*dismissible=*/false, [](std::any) {});
    detail::presentModal(route, new QWidget());
    // Lets the presentation finish before the caller checks hasOpenModal.
    settle();
    return route;
}

TEST_F(Gate, TheFlowShowsWhileTheCheckRunsAndStaysWhenNothingIsNewer) {
    // No info plus a current version "1.0.0" means nothing newer; the check is held, so the status
    // below is still loading.
    TessalyApp &root =
        start(withCheck(heldCheck(UpdateCheckResult{std::nullopt, QStringLiteral("1.0.0")})));
    EXPECT_EQ(root.window().windowTitle(), QStringLiteral("Tessaly"));
    EXPECT_EQ(root.window().firstPage(), root.home());
    QPointer<QWidget> flow = root.home()->authFlow();
    ASSERT_TRUE(flow);
    EXPECT_TRUE(flow->isVisible());
    EXPECT_EQ(root.updateCheck().status(), UpdateCheckProvider::Status::loading);

    releaseCheck = true;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return root.updateCheck().status() == UpdateCheckProvider::Status::done; }, 20000));
    settle();
    // Compares identity: a rebuilt flow would be a different widget, and typed input would be
    // lost.
    EXPECT_EQ(root.home()->authFlow(), flow.data())
        << "the same flow, with whatever was typed in it";
    EXPECT_TRUE(flow->isVisible());
    EXPECT_EQ(root.home()->updateScreen(), nullptr);

    // Later changes of the state redraw the root but never repeat the check.
    AppState next = context->state().state();
    next.themePreset = QStringLiteral("lightClean");
    context->state().publish(next);
    settle();
    EXPECT_EQ(root.window().themePreset(), AppThemePreset::lightClean);
    // checkCalls counts calls of the check function; the publish above redrew the theme without a
    // second call.
    EXPECT_EQ(checkCalls, 1);
}

TEST_F(Gate, AFailedCheckShowsTheFlow) {
    // Not a coroutine: the lambda throws while it is being called, before any task exists, and the
    // provider must still end as failed.
    TessalyApp &root = start(withCheck([]() -> QCoro::Task<UpdateCheckResult> {
        throw std::runtime_error("servidor fora do ar");
    }));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return root.updateCheck().status() == UpdateCheckProvider::Status::failed; }, 20000));
    settle();
    EXPECT_TRUE(root.home()->authFlow()->isVisible());
    EXPECT_EQ(root.home()->updateScreen(), nullptr);
}

TEST_F(Gate, ANewerVersionClosesWhatWasOpenAndHoldsTheWindow) {
    ScriptedInstaller installer;
    // The result offers a version but no current one; installer.function() stands in for the real
    // installer, so the click below runs the scripted one.
    TessalyApp &root = start(withCheck(heldCheck(UpdateCheckResult{offeredUpdate(), std::nullopt}),
                                       installer.function()));
    // Meanwhile the flow went on: a page was pushed and a dialog opened over it.
    QPointer<QWidget> pushed = new QWidget();
    root.window().pushPage(pushed);
    // The dialog opens over the pushed page, so closing that page alone would not prove the dialog
    // was closed.
    QPointer<AppModalRoute> dialog = openDialog(pushed);
    ASSERT_TRUE(root.window().hasOpenModal());
    QPointer<QWidget> flow = root.home()->authFlow();

    releaseCheck = true;
    ASSERT_TRUE(QTest::qWaitFor([&] { return root.home()->updateScreen() != nullptr; }, 20000));
    // All three pointers turning null shows the widgets were deleted, not just hidden.
    ASSERT_TRUE(QTest::qWaitFor([&] { return pushed.isNull() && flow.isNull() && dialog.isNull(); },
                                20000));
    // Only the home page remains once the update screen takes over.
    EXPECT_EQ(root.window().pageCount(), 1);
    EXPECT_FALSE(root.window().hasOpenModal());
    detail::UpdateAvailableScreen *screen = root.home()->updateScreen();
    EXPECT_TRUE(screen->isVisible());
    // With no current version from the check, the screen falls back to "0.3.1", which is what this
    // expects.
    EXPECT_EQ(screen->currentVersion(), QStringLiteral("0.3.1")) << "an unknown installed version";
    EXPECT_EQ(screen->info().version, QStringLiteral("1.4.0"));

    // Work still running cannot cover it afterwards.
    QPointer<QWidget> late = new QWidget();
    root.window().pushPage(late);
    QPointer<AppModalRoute> lateDialog = openDialog(&root.window());
    // A page pushed and a dialog opened after the gate closed are removed again, so home stays on
    // top.
    ASSERT_TRUE(QTest::qWaitFor([&] { return late.isNull() && lateDialog.isNull(); }, 20000));
    EXPECT_EQ(root.window().topPage(), root.home());

    // Its button runs the installer.
    screen->findChild<QAbstractButton *>(QStringLiteral("updateButton"))->click();
    settle();
    // The installer was entered once and stays waiting until finish is set.
    EXPECT_EQ(installer.calls, 1);
    // The installer's answer is its error text, and the screen shows it unchanged.
    installer.answer = QStringLiteral("Falha ao baixar (500).");
    installer.finish = true;
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen->error().has_value(); }, 20000));
    EXPECT_EQ(screen->error(), QStringLiteral("Falha ao baixar (500)."));
}

TEST_F(Gate, ThemeAndLanguageFollowTheState) {
    // An empty result that is never released, so the window stays as it starts.
    TessalyApp &root = start(withCheck(heldCheck({})));
    // With no stored preset and locale, the defaults are darkBlue and Portuguese.
    EXPECT_EQ(root.window().themePreset(), AppThemePreset::darkBlue);
    EXPECT_EQ(root.window().localizations().settings(), QStringLiteral("Configurações"));
    EXPECT_EQ(root.window().locale().name().left(2), QStringLiteral("pt"));

    AppState next = context->state().state();
    next.themePreset = QStringLiteral("darkGreen");
    next.localeCode = QStringLiteral("es");
    context->state().publish(next);
    settle();
    // darkGreen is not a preset, so the window keeps the default while the language still changes.
    EXPECT_EQ(root.window().themePreset(), AppThemePreset::darkBlue);
    EXPECT_EQ(root.window().localizations().localeName(), QStringLiteral("es"));
    EXPECT_EQ(root.window().locale().language(), QLocale::Spanish);
    // Another change of the state with the same stored name writes no second line.
    next.localeCode = QStringLiteral("en");
    context->state().publish(next);
    settle();
    // Only the first publish of the invalid name wrote a line; the publish with "en" kept
    // darkGreen and added none.
    EXPECT_EQ(debugLines,
              QStringList{QStringLiteral("Preset de tema inválido: darkGreen — usando padrão.")});
    EXPECT_EQ(context->state().state().themePreset, QStringLiteral("darkGreen"))
        << "the stored value stays";

    next.themePreset = QStringLiteral("lightWarm");
    context->state().publish(next);
    settle();
    // A valid preset after an invalid one is applied at once.
    EXPECT_EQ(root.window().themePreset(), AppThemePreset::lightWarm);
}

// The whole road: a real server offers a newer version, the button downloads and verifies
// it, the installer is started and the process is asked to end, with the data written first.
TEST_F(Gate, AnOfferedUpdateIsInstalledFromTheUpdateScreen) {
    QTemporaryDir release;
    const QByteArray zip =
        makeZip({{QStringLiteral("Tessaly/tessaly"), fakeExecutable("new"), 0100755}});
    writeFile(release.filePath(QStringLiteral("version.json")),
              R"({"version": "99.0.0", "notes": []})");
    writeFile(release.filePath(QStringLiteral("Tessaly.zip")), zip);
    ServerProcess server({QStringLiteral("--update-dir"), release.path()});

    auto launcher = std::make_unique<FakeLauncher>();
    FakeLauncher *fake = launcher.get();
    // The fake launcher's executable starts with the "old" contents.
    fake->executable = dir.filePath(QStringLiteral("inst/Tessaly/tessaly"));
    writeFile(fake->executable, fakeExecutable("old"), kExecutable);
    UpdateService::Options updates;
    updates.tempRoot = dir.filePath(QStringLiteral("tmp"));
    QDir().mkpath(updates.tempRoot);
    // beforeExit writes an event, so its place between "start" and "exit" can be checked below.
    updates.beforeExit = [fake] { fake->events.append(QStringLiteral("beforeExit")); };
    // This context uses the real server's address, so start() below runs the real check against
    // it.
    makeContext(server.baseUrl(), std::move(launcher), std::move(updates));

    TessalyApp &root = start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return root.home()->updateScreen() != nullptr; }, 20000));
    detail::UpdateAvailableScreen *screen = root.home()->updateScreen();
    EXPECT_EQ(screen->currentVersion(), loadAppVersion());
    EXPECT_EQ(screen->findChild<QWidget *>(QStringLiteral("updateNotes")), nullptr);

    // A change made just before must be on disk when the process ends.
    AppState next = context->state().state();
    next.localeCode = QStringLiteral("en");
    context->state().publish(next);

    screen->findChild<QAbstractButton *>(QStringLiteral("updateButton"))->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !fake->exitCodes.isEmpty(); }, 20000));
    EXPECT_EQ(fake->events, (QStringList{QStringLiteral("start"), QStringLiteral("beforeExit"),
                                         QStringLiteral("exit")}));
    EXPECT_EQ(fake->exitCodes, QList<int>{0});
    // No save is pending and the file holds "en", so the publish just before the click was written
    // before exit.
    EXPECT_FALSE(context->state().isSavePending());
    EXPECT_TRUE(readFile(context->state().store().filePath()).contains("\"localeCode\":\"en\""));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !screen->isBusy(); }, 20000));
    // Drops kept-alive connections to the server before it goes away at the end of the scope.
    context->network().clearConnectionCache();
}

} // namespace
} // namespace tessaly::test
