// Pictures of the home screen for looking at by eye: written only when HOME_SHOTS_DIR names
// a folder (for example `HOME_SHOTS_DIR=/tmp/shots ./build/tests/test_home --gtest_filter=HomeLook*`).
#include "core/app_context.h"
#include "core/app_state/app_state_notifier.h"
#include "presentation/home/home_screen.h"
#include "presentation/home/picture_choice.h"
#include "presentation/kit/app_animations.h"
#include "presentation/kit/app_modal.h"
#include "presentation/kit/app_window.h"
#include "support/run_task.h"
#include "support/test_context.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QTest>

#include <gtest/gtest.h>

using namespace tessaly;
using namespace tessaly::test;

namespace {

// Flushes deferred deletions and then handles pending events, five times over, so a widget removed
// in one round (a closed modal, a replaced view) is deleted and whatever that deletion posts gets
// handled in the next round. The closing 50 ms wait lets timers and repaints run before anything
// is grabbed.
void settle() {
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
    }
    QTest::qWait(50);
}

} // namespace

// Skipped unless HOME_SHOTS_DIR is set. Otherwise, for each of two theme presets and two window
// sizes, it builds a fresh window around a HomeScreen and saves pictures of the dashboard and
// teams views, empty and then filled, of the team editor and of the crop dialog.
TEST(HomeLook, Screenshots) {
    const QString folder = qEnvironmentVariable("HOME_SHOTS_DIR");
    if (folder.isEmpty()) GTEST_SKIP() << "HOME_SHOTS_DIR not set";
    QDir().mkpath(folder);
    // With animations off, widgets reach their final place at once, so the short settle before
    // each grab is enough.
    setAppAnimationsEnabled(false);
    TestContext ctx(QStringLiteral("http://127.0.0.1:9"));
    AppStateNotifier &n = ctx.context->state();
    // The test blocks on whenLoaded() after build(), so the state holds loaded data before any
    // screen reads it.
    n.build();
    runTask(n.whenLoaded());

    for (AppThemePreset preset : {AppThemePreset::darkBlue, AppThemePreset::lightClean}) {
        for (QSize size : {QSize(1280, 800), QSize(800, 700)}) {
            // The tag is the preset's name followed by the size, such as 1280x800, which keeps the
            // four rounds' files apart in one folder.
            const QString tag = QStringLiteral("%1-%2x%3")
                                    .arg(appThemePresetName(preset))
                                    .arg(size.width())
                                    .arg(size.height());
            AppWindow window;
            window.setThemePreset(preset);
            window.resize(size);
            auto *home = new HomeScreen(*ctx.context);
            window.setFirstPage(home);
            window.show();
            // Start from no teams each round.
            AppState empty = n.state();
            empty.teams.clear();
            empty.players.clear();
            empty.games.clear();
            empty.selectedTeamId.reset();
            // Publishing the cleared copy replaces the shared state, so teams, players and games
            // left by an earlier round cannot appear in this round's pictures.
            n.publish(empty);
            settle();
            // Each shot settles first, so the grab shows the last state change or view switch; the
            // file is named <name>-<tag>.png inside the chosen folder.
            auto shot = [&](const QString &name) {
                settle();
                window.grab().save(folder + QLatin1Char('/') + name + QLatin1Char('-') + tag +
                                   QStringLiteral(".png"));
            };
            shot(QStringLiteral("dashboard-empty"));
            home->setView(home::HomeView::teams);
            shot(QStringLiteral("teams-empty"));
            const qint64 teamId = runTask(n.createTeam(QStringLiteral("Leões do Norte")));
            runTask(n.createPlayer(7, QStringLiteral("Ana"), QStringLiteral("Armadora"), teamId));
            runTask(n.createPlayer(12, QStringLiteral("Bia"), std::nullopt, teamId));
            runTask(n.createPlayer(23, QString(), QStringLiteral("Pivô"), teamId));
            n.createGame(std::nullopt, DateTime::now(), std::nullopt, QStringLiteral("Tigres"),
                         teamId);
            AppState queued = n.state();
            // Two empty JSON objects as pending saves give the state two queued saves, which the
            // screen shows as a waiting banner in the shots that follow.
            queued.pendingSaves = {Json::object(), Json::object()};
            n.publish(queued);
            shot(QStringLiteral("teams"));
            home->setView(home::HomeView::dashboard);
            shot(QStringLiteral("dashboard"));
            home->setView(home::HomeView::teams);
            settle();
            // The team is read back from the state, so the editor opens on what the notifier
            // stored.
            const Team team = n.state().teams.first();
            home->handleTeamEdit(team);
            shot(QStringLiteral("team-dialog"));
            // Dismissing the newest modal closes the team editor before the crop dialog opens.
            window.openModals().last()->dismiss();
            settle();
            // A plain 900 x 600 PNG is encoded in memory, so the crop dialog gets real picture
            // bytes without a file on disk.
            QImage picture(900, 600, QImage::Format_ARGB32);
            picture.fill(QColor(30, 120, 200));
            QByteArray png;
            QBuffer buffer(&png);
            buffer.open(QIODevice::WriteOnly);
            picture.save(&buffer, "PNG");
            home::showAvatarCropDialog(home, png, true);
            // The longer wait gives the crop view time to decode the picture; the screen tests
            // wait on isDecoded() for the same reason.
            QTest::qWait(300);
            shot(QStringLiteral("crop"));
            window.openModals().last()->dismiss();
            settle();
            // Removing the team leaves the state close to empty; the next round still clears the
            // lists itself.
            runTask(n.deleteTeam(teamId));
        }
    }
}
