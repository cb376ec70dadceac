// Renders the update screen to PNG files so its look can be checked by eye. Writes only when
// TESSALY_APP_RENDER_DIR names a folder.
#include "app_fixture.h"

#include <QAbstractButton>
#include <QDir>

namespace tessaly::test {
namespace {

using Render = AppTest;

TEST_F(Render, UpdateScreenInItsStates) {
    const QString out = qEnvironmentVariable("TESSALY_APP_RENDER_DIR");
    // Without the folder there is nowhere to write, so the test does nothing.
    if (out.isEmpty()) GTEST_SKIP() << "TESSALY_APP_RENDER_DIR not set";
    QDir().mkpath(out);

    ScriptedInstaller installer;
    UpdateInfo info = offeredUpdate({QStringLiteral("Relatórios mais rápidos"),
                                     QStringLiteral("Correções no placar"),
                                     QStringLiteral("Exportação da súmula em PDF revisada")});
    // Released before start, so the held check answers as soon as it runs.
    releaseCheck = true;
    TessalyApp &root = start(withCheck(heldCheck(UpdateCheckResult{info, QStringLiteral("1.2.3")}),
                                       installer.function()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return root.home()->updateScreen() != nullptr; }, 2000));
    detail::UpdateAvailableScreen *screen = root.home()->updateScreen();
    // Each capture first lets layouts settle and then waits 50 ms more before grabbing the window.
    const auto save = [&](const QString &name) {
        settle();
        QTest::qWait(50);
        ASSERT_TRUE(root.window().grab().save(out + u'/' + name + QStringLiteral(".png")));
    };
    // A wide window and a narrow one, to see how the screen reflows.
    for (const auto &[w, h] : {std::pair{1000, 720}, std::pair{420, 760}}) {
        root.window().resize(w, h);
        const QString size = QStringLiteral("-%1x%2").arg(w).arg(h);
        save(QStringLiteral("update-idle") + size);
        // Clicking again in the second pass works because the first pass ended with the screen no
        // longer busy.
        screen->findChild<QAbstractButton *>(QStringLiteral("updateButton"))->click();
        save(QStringLiteral("update-busy-indeterminate") + size);
        // Reports 60% done, so the screen moves from an indeterminate bar to a determinate one.
        installer.progress(0.6);
        save(QStringLiteral("update-busy-60") + size);
        installer.answer =
            QStringLiteral("Download incompleto (900 de 1000 bytes). Tente de novo.");
        // Lets the scripted installer return its answer, which the screen shows as an error.
        installer.finish = true;
        ASSERT_TRUE(QTest::qWaitFor([&] { return !screen->isBusy(); }, 2000));
        save(QStringLiteral("update-error") + size);
    }
    AppState next = context->state().state();
    next.themePreset = QStringLiteral("lightWarm");
    // A light theme published over the error state, for one more capture at the wide size.
    context->state().publish(next);
    root.window().resize(1000, 720);
    save(QStringLiteral("update-error-lightWarm"));
}

} // namespace
} // namespace tessaly::test
