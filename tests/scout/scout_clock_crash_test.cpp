// The period clock after the scouting process is killed: a real process scouts over a real
// data folder, is killed with SIGKILL, and the folder is opened again here.
#include "core/app_context.h"
#include "core/app_state/app_state_notifier.h"
#include "core/app_state/local_store.h"
#include "core/platform/memory_credential_store.h"
#include "core/platform/monotonic_clock.h"
#include "core/platform/settings_preferences.h"
#include "presentation/kit/app_animations.h"
#include "presentation/kit/app_window.h"
#include "presentation/scout/scout_screen.h"
#include "support/run_task.h"
#include "support/state_samples.h"
#include "support/test_context.h"
#include "support/window_helpers.h"

#include <QApplication>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

using namespace tessaly;
using namespace tessaly::test;

namespace {

constexpr qint64 kClockGame = 4100;
constexpr qint64 kClockTeam = 41;

// A game in progress in period 2 with seven players, the first five starting, selected.
AppState scoutingState() {
    AppState s;
    s.teams = {Team{kClockTeam, QStringLiteral("Leões do Norte"), std::nullopt}};
    for (int i = 1; i <= 7; ++i)
        s.players.append(Player{4100 + i, kClockTeam, QStringLiteral("atleta %1").arg(i), 10 + i,
                                QStringLiteral("Ala")});
    Game g = samples::gameAgainst(kClockGame, kClockTeam, QStringLiteral("Tigres"));
    g.date = DateTime::now();
    s.games = {g};
    s.selectedTeamId = kClockTeam;
    s.selectedGameId = kClockGame;
    s.currentPeriod = 2;
    s.gameCurrentPeriod.insert(kClockGame, 2);
    s.gameStarters.insert(kClockGame, {4101, 4102, 4103, 4104, 4105});
    s.scoutTimerSeconds = 600;
    return s;
}

// A data folder holding scoutingState(), with the scouting child started over it in `mode`:
// the child's first line of output is what it did before it waits to be killed.
struct ScoutingChild {
    QTemporaryDir dir;
    QString folder = dir.filePath(QStringLiteral("data"));
    LocalStore store{folder, QString::fromLatin1(AppStateNotifier::kDataFileName)};
    QProcess process;

    void start(const QString &mode, qint64 played, QByteArray *firstLine) {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(QDir().mkpath(folder));
        store.writeBlocking(scoutingState().encode());
        process.setProcessChannelMode(QProcess::SeparateChannels);
        process.start(QStringLiteral(TESSALY_CHILD_scout_clock_child),
                      {folder, mode, QString::number(played)});
        ASSERT_TRUE(process.waitForStarted(30000));
        ASSERT_TRUE(QTest::qWaitFor([&] { return process.canReadLine(); }, 60000))
            << process.readAllStandardError().toStdString();
        *firstLine = process.readLine().trimmed();
    }
    void kill() {
        process.kill();
        ASSERT_TRUE(process.waitForFinished(30000));
        EXPECT_EQ(process.exitStatus(), QProcess::CrashExit);
    }
    AppState onDisk() const { return AppState::decode(store.readBlocking().value_or("{}")); }
};

std::unique_ptr<AppContext> contextOver(const QString &folder) {
    return std::make_unique<AppContext>(
        offlineOptions(folder, QDir(folder).filePath(QStringLiteral("../settings.ini"))));
}

TEST(ScoutClockAfterAKill, ComesBackPausedAtTheTimePlayed) {
    struct Case {
        const char *name;
        const char *mode;
        qint64 played;
    };
    // Counting an event saves the running clock with it; pausing saves it by itself.
    const Case cases[] = {{"counting while it runs", "count", 50}, {"paused", "pause", 75}};
    setAppAnimationsEnabled(false);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ScoutingChild child;
        QByteArray line;
        ASSERT_NO_FATAL_FAILURE(child.start(QString::fromLatin1(c.mode), c.played, &line));
        const qint64 left = 600 - c.played;
        ASSERT_EQ(line, "saved " + QByteArray::number(left));
        ASSERT_NO_FATAL_FAILURE(child.kill());

        // The data file holds the time played, not the period's full length.
        EXPECT_EQ(child.onDisk().scoutTimerSeconds, left);

        // Started again, the game's screen shows that time, paused.
        std::unique_ptr<AppContext> context = contextOver(child.folder);
        context->state().build();
        runTask(context->state().whenLoaded());
        auto window = shownWindow(QSize(1280, 800));
        ScoutScreen::Platform platform;
        platform.monotonicMs = [] { return qint64(5'000'000); };
        platform.selectionClick = [] {};
        auto *screen = new ScoutScreen(*context, kClockGame, platform);
        window->pushPage(screen);
        EXPECT_EQ(screen->clockSeconds(), left);
        EXPECT_TRUE(screen->isClockPaused());
        window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        context.reset();
    }
}

// A long possession without a click: the running clock reaches the disk every few seconds by
// itself, so a kill at any moment costs at most five seconds of the time played.
TEST(ScoutClockAfterAKill, ARunningClockWithoutClicksComesBackWithinFiveSeconds) {
    setAppAnimationsEnabled(false);
    ScoutingChild child;
    QByteArray line;
    ASSERT_NO_FATAL_FAILURE(child.start(QStringLiteral("run"), 0, &line));
    ASSERT_TRUE(line.startsWith("started ")) << line.toStdString();
    const qint64 startedAt = line.mid(8).toLongLong();

    // Twelve seconds of play with no click, then the process dies at once.
    constexpr qint64 kPlayedMs = 12000;
    ASSERT_TRUE(QTest::qWaitFor([&] { return monotonicMillis() - startedAt >= kPlayedMs; },
                                kPlayedMs + 20000));
    const qint64 killedAt = monotonicMillis();
    ASSERT_NO_FATAL_FAILURE(child.kill());

    const AppState onDisk = child.onDisk();
    const double played = double(killedAt - startedAt) / 1000.0;
    const double lost = played - double(600 - onDisk.scoutTimerSeconds);
    EXPECT_LE(lost, 5.0) << "played " << played << " s, the file holds "
                         << 600 - onDisk.scoutTimerSeconds << " s";
    EXPECT_GE(lost, -1.0);

    // Started again, the game's screen shows that time, paused.
    std::unique_ptr<AppContext> context = contextOver(child.folder);
    context->state().build();
    runTask(context->state().whenLoaded());
    auto window = shownWindow(QSize(1280, 800));
    auto *screen = new ScoutScreen(*context, kClockGame);
    window->pushPage(screen);
    EXPECT_EQ(screen->clockSeconds(), onDisk.scoutTimerSeconds);
    EXPECT_TRUE(screen->isClockPaused());
    window.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    context.reset();
}

} // namespace
