// Leaving the application from the scouting screen, with the real run of `main` in a process of
// its own: every way out (the window's close button and "Sair", a quit signal with any dialog
// open) ends with status 0, the lock gone and the game on disk; a launch that waits meanwhile
// opens once the folder frees.
#include "app/app_processes.h"
#include "app/mount_namespace.h"
#include "core/training/training_store.h"
#include "presentation/app/already_open_notice.h"
#include "support/folder_events.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTest>

#include <gtest/gtest.h>

#include <csignal>
#include <memory>

namespace tessaly::test {
namespace {

const QString kCoach = QStringLiteral("tecnico@example.com");

// A coach signed in, with a game being scouted and its starters chosen.
AppState signedInGame() {
    AppState s = liveGame();
    s.loggedIn = true;
    s.accountEmail = kCoach;
    s.gameStarters.insert(9220, {9211, 9212, 9213, 9214, 9215});
    return s;
}

// A signed-in coach on the scouting screen of the live game, reached from the home screen as a
// coach reaches it.
class Scouting {
public:
    explicit Scouting(const AppState &seed = signedInGame())
        : home(seed), app(home.launchDrivenSignedIn(kCoach)) {}

    // Whether the scouting screen is up (`shown` is reachable on it), or the step that failed.
    ::testing::AssertionResult open(const QByteArray &shown = "scoutBack") {
        if (!app.waitFor("ready")) return ::testing::AssertionFailure() << "not ready";
        for (const char *step : {"Scout", "continueScout"}) {
            if (!tap(step)) return ::testing::AssertionFailure() << "no " << step;
        }
        if (!shows(shown)) return ::testing::AssertionFailure() << "no " << shown.constData();
        return ::testing::AssertionSuccess();
    }
    // Answers are told apart from the lines the child writes unasked by their start.
    bool shows(const QByteArray &name) {
        return app.ask("wait " + name, "wait " + name + ' ') == QByteArray("shown");
    }
    bool tap(const QByteArray &name) {
        return shows(name) && app.ask("click " + name, "click " + name + ' ') == QByteArray("done");
    }
    std::string told() { return app.errors().toStdString(); }

    // The process ended by itself, with status 0 and the folder let go.
    void expectEndedInOrder() {
        ASSERT_TRUE(ended(app.process())) << told();
        EXPECT_EQ(app.process().exitStatus(), QProcess::NormalExit) << told();
        EXPECT_EQ(app.process().exitCode(), 0) << told();
        EXPECT_FALSE(QFile::exists(home.lockPath()));
    }

    Home home;
    Driven app;
};

TEST(LeavingAGame, TheWindowsCloseButtonAndSairEndInOrderWithTheGameOnDisk) {
    Scouting scouting;
    ASSERT_TRUE(scouting.open()) << scouting.told();
    ASSERT_EQ(scouting.app.ask("events 1", "events"), QByteArray("1"));
    ASSERT_EQ(scouting.app.ask("close", "close"), QByteArray("0"));
    ASSERT_TRUE(scouting.shows("exitScoutDialog")) << scouting.told();
    ASSERT_TRUE(scouting.tap("leaveGame")) << scouting.told();
    scouting.expectEndedInOrder();
    EXPECT_EQ(eventsOf(scouting.home.onDisk(), 9220), 1);
}

// How a dialog of the scouting screen comes up, and what a session's end sends meanwhile.
struct OpenDialog {
    const char *name;
    int signalNumber;
    // Steps of the coach after one event was recorded: commands for the child, in order.
    std::vector<QByteArray> steps;
    // The state it starts from: the game without starters brings up the starters sheet.
    bool withStarters = true;
    qint64 storedClockSeconds = 0;
};

void PrintTo(const OpenDialog &open, std::ostream *os) { *os << open.name; }

class QuitWithADialogOpen : public ::testing::TestWithParam<OpenDialog> {};

TEST_P(QuitWithADialogOpen, EndsInOrderWithTheGameOnDisk) {
    const OpenDialog &open = GetParam();
    AppState seed = signedInGame();
    if (!open.withStarters) seed.gameStarters = {};
    if (open.storedClockSeconds > 0) seed.scoutTimerSeconds = open.storedClockSeconds;
    Scouting scouting(seed);
    ASSERT_TRUE(scouting.open(open.withStarters ? "scoutBack" : open.name)) << scouting.told();
    ASSERT_EQ(scouting.app.ask("events 1", "events"), QByteArray("1"));
    for (const QByteArray &step : open.steps) {
        if (step == "close") {
            ASSERT_EQ(scouting.app.ask("close", "close"), QByteArray("0"));
        } else {
            ASSERT_TRUE(scouting.tap(step)) << step.toStdString() << scouting.told();
        }
    }
    ASSERT_TRUE(scouting.shows(open.name)) << scouting.told();

    sendSignal(scouting.app.process(), open.signalNumber);
    scouting.expectEndedInOrder();
    EXPECT_EQ(eventsOf(scouting.home.onDisk(), 9220), 1);
}

INSTANTIATE_TEST_SUITE_P(
    EveryDialog, QuitWithADialogOpen,
    ::testing::Values(OpenDialog{"exitScoutDialog", SIGTERM, {"close"}},
                      OpenDialog{"exitScoutDialog", SIGINT, {"close"}},
                      OpenDialog{"exitScoutDialog", SIGHUP, {"close"}},
                      OpenDialog{"startersDialog", SIGTERM, {}, false},
                      OpenDialog{"substitutionSheet", SIGTERM, {"substituteButton"}},
                      OpenDialog{"gameSummary", SIGTERM, {"moreButton", "menuSummary"}},
                      OpenDialog{"timeUpDialog", SIGTERM, {"clockButton"}, true, 1}),
    [](const ::testing::TestParamInfo<OpenDialog> &info) {
        return std::string(info.param.name) + "_" + std::to_string(info.param.signalNumber);
    });

// A session's end on a healthy disk writes each file once: the quit's own write, and nothing
// again for the drains and the screens' own stores that follow it (the scouting screen stores its
// clock as it goes, the training tab its draft), whether the clock runs or not.
TEST(LeavingAGame, AQuitWritesEachFileOnce) {
    const QString data = QString::fromLatin1(AppStateNotifier::kDataFileName);
    const QString draft = QStringLiteral("quorvel_training_draft.json");
    const struct {
        const char *name;
        std::vector<QByteArray> steps;
        QStringList once;
    } cases[] = {
        {"scouting, clock stopped", {"Scout", "continueScout", "scoutBack"}, {data}},
        {"scouting, clock running", {"Scout", "continueScout", "clockButton"}, {data}},
        {"training", {"Treinos", "saveButton"}, {data, draft}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Scouting scouting;
        ASSERT_TRUE(scouting.app.waitFor("ready")) << scouting.told();
        for (const QByteArray &step : c.steps) {
            if (&step == &c.steps.back() && step != "clockButton") {
                ASSERT_TRUE(scouting.shows(step)) << step.toStdString() << scouting.told();
            } else {
                ASSERT_TRUE(scouting.tap(step)) << step.toStdString() << scouting.told();
            }
        }
        if (c.once.size() == 1) {
            ASSERT_EQ(scouting.app.ask("events 1", "events"), QByteArray("1"));
        }

        FolderEvents renames = FolderEvents::renamesInto(scouting.home.folder);
        sendSignal(scouting.app.process(), SIGTERM);
        scouting.expectEndedInOrder();
        const QMap<QString, int> counts = renames.counts();
        for (const QString &file : c.once) EXPECT_EQ(counts.value(file), 1) << file.toStdString();
        EXPECT_EQ(eventsOf(scouting.home.onDisk(), 9220), c.once.size() == 1 ? 1 : 0);
    }
}

// The disk refuses the data: "Sair" on the scouting screen brings up the quit guard, and a
// session's end while it asks still ends the run in order.
TEST(LeavingAGame, AQuitSignalWhileTheQuitGuardAsksEndsInOrder) {
    Scouting scouting;
    ASSERT_TRUE(scouting.open()) << scouting.told();
    ASSERT_TRUE(QFile::remove(scouting.home.dataPath()));
    ASSERT_TRUE(QDir().mkpath(scouting.home.dataPath() + QStringLiteral("/ocupado")));
    ASSERT_EQ(scouting.app.ask("events 1", "events"), QByteArray("1"));
    ASSERT_EQ(scouting.app.ask("close", "close"), QByteArray("0"));
    ASSERT_TRUE(scouting.tap("leaveGame")) << scouting.told();
    ASSERT_TRUE(scouting.shows("quitGuardDialog")) << scouting.told();
    sendSignal(scouting.app.process(), SIGTERM);
    scouting.expectEndedInOrder();
}

// Another launch of Tessaly while the coach closes the window of a game: while "Sair do scout?"
// is open the first is closing, and the launch is never told that it showed its window, whether
// the first was stopped when the launch came (it gets the close with the launch's questions) or
// answered the launch's first question right before the close. Once the launch has heard that the
// first is closing, its notice says so, and that it opens by itself: never that the first did not
// answer, nor to end it. "Sair": the launch opens its window once the first has ended. "Ficar no
// jogo": the first stays, and the launch ends once it shows its window. Every process ends with
// 0, one window left.
TEST(LeavingAGame, ALaunchWaitingWhileTheCloseAsksOpensOnlyOnceTheFolderFrees) {
    const struct {
        const char *name;
        bool stopped;
        QByteArray answer;
    } cases[] = {{"stopped, then Sair", true, "leaveGame"},
                 {"stopped, then Ficar no jogo", true, "stayInGame"},
                 {"closed right after its first answer, then Sair", false, "leaveGame"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Scouting scouting;
        ASSERT_TRUE(scouting.open()) << scouting.told();
        ASSERT_EQ(scouting.app.ask("events 1", "events"), QByteArray("1"));
        QProcess &first = scouting.app.process();
        if (c.stopped) {
            sendSignal(first, SIGSTOP);
        } else {
            ASSERT_EQ(scouting.app.ask("closeonshow 1", "closeonshow"), QByteArray("1"));
        }
        std::unique_ptr<QProcess> launch = scouting.home.launch();
        QByteArray said;
        const auto says = [&](const QByteArray &words) {
            [[maybe_unused]] const bool settled = QTest::qWaitFor(
                [&] {
                    said += launch->readAllStandardError();
                    return said.contains(words) || launch->state() == QProcess::NotRunning;
                },
                kStartMs);
            said += launch->readAllStandardError();
            return said.contains(words);
        };
        if (c.stopped) {
            ASSERT_TRUE(says("Deixe este aviso aberto")) << said.toStdString();
            first.write("close\n");
            sendSignal(first, SIGCONT);
        }
        ASSERT_TRUE(scouting.shows("exitScoutDialog")) << scouting.told();
        ASSERT_TRUE(says("está fechando")) << said.toStdString();
        // The notice, shown after its quiet wait or told again: the question stays open.
        ASSERT_TRUE(says(AlreadyOpenNotice::closingText().toUtf8())) << said.toStdString();
        const QByteArray sinceClosing = said.mid(said.indexOf("está fechando"));
        EXPECT_FALSE(sinceClosing.contains("não respondeu")) << said.toStdString();
        EXPECT_FALSE(sinceClosing.contains("encerre")) << said.toStdString();
        EXPECT_EQ(said.contains("não respondeu"), c.stopped) << said.toStdString();
        ASSERT_EQ(launch->state(), QProcess::Running) << said.toStdString();

        ASSERT_TRUE(scouting.tap(c.answer)) << scouting.told();
        if (c.answer == "leaveGame") {
            ASSERT_TRUE(ended(first)) << scouting.told();
            EXPECT_EQ(first.exitStatus(), QProcess::NormalExit);
            EXPECT_EQ(first.exitCode(), 0) << scouting.told();
            const QDateTime written = QFileInfo(scouting.home.dataPath()).lastModified();
            EXPECT_TRUE(QTest::qWaitFor(
                [&] {
                    return scouting.home.lockHolder() == launch->processId() ||
                           launch->state() == QProcess::NotRunning;
                },
                kStartMs));
            EXPECT_TRUE(scouting.home.waitUntilHeld());
            EXPECT_EQ(scouting.home.lockHolder(), launch->processId()) << said.toStdString();
            // It has read the data file and written it back, as a window that opened does.
            EXPECT_TRUE(QTest::qWaitFor(
                [&] {
                    return QFileInfo(scouting.home.dataPath()).lastModified() != written ||
                           launch->state() == QProcess::NotRunning;
                },
                kStartMs));
            ASSERT_EQ(launch->state(), QProcess::Running) << "its window stays open";
            EXPECT_EQ(eventsOf(scouting.home.onDisk(), 9220), 1);
            sendSignal(*launch, SIGTERM);
        }
        ASSERT_TRUE(ended(*launch)) << said.toStdString();
        said += launch->readAllStandardError();
        EXPECT_EQ(launch->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(launch->exitCode(), 0) << said.toStdString();
        if (c.answer == "stayInGame") {
            EXPECT_TRUE(said.contains("mostrou a janela dele")) << said.toStdString();
            EXPECT_TRUE(scouting.app.waitFor("asked")) << scouting.told();
            EXPECT_TRUE(scouting.shows("scoutBack")) << scouting.told();
            EXPECT_EQ(scouting.home.lockHolder(), first.processId());
            sendSignal(first, SIGTERM);
            scouting.expectEndedInOrder();
        }
    }
}

// A tmpfs mounted read-only over a folder, made writable when asked; unmounted when done.
class ReadOnlyMount {
public:
    explicit ReadOnlyMount(QString folder) : m_folder(std::move(folder)) {
        m_mounted = mount({QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                           QStringLiteral("ro,size=4m"), QStringLiteral("tmpfs"), m_folder});
    }
    ~ReadOnlyMount() {
        QProcess::execute(QStringLiteral("umount"), {QStringLiteral("-l"), m_folder});
    }
    ReadOnlyMount(const ReadOnlyMount &) = delete;
    ReadOnlyMount &operator=(const ReadOnlyMount &) = delete;
    bool mounted() const { return m_mounted; }
    // Named in full: in a user namespace of an ordinary user, mount(8) cannot complete a remount
    // from the mount table alone ("mount point not mounted or bad option").
    bool makeWritable() {
        return mount({QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                      QStringLiteral("remount,rw,size=4m"), QStringLiteral("tmpfs"), m_folder});
    }

private:
    static bool mount(const QStringList &arguments) {
        QProcess mount;
        mount.start(QStringLiteral("mount"), arguments);
        const bool done = mount.waitForFinished(kStartMs) && mount.exitCode() == 0;
        EXPECT_TRUE(done) << mount.readAllStandardError().toStdString();
        return done;
    }

    QString m_folder;
    bool m_mounted = false;
};

// The data folder removed under a coach scouting a game, made again and mounted read-only: "Sair"
// brings up the quit guard; once the folder takes files again, "Tentar salvar de novo" writes the
// data file that went, with the game, and the training sessions, and only then ends the run.
TEST(LeavingAGame, ARetryAfterTheFolderCameBackWritesEveryFileThatWent) {
    RUN_IN_OWN_MOUNT_NAMESPACE();
    Scouting scouting;
    ASSERT_TRUE(scouting.open()) << scouting.told();
    ASSERT_EQ(scouting.app.ask("events 1", "events"), QByteArray("1"));
    ASSERT_EQ(scouting.app.ask("train 71", "train"), QByteArray("1")) << scouting.told();
    ASSERT_EQ(scouting.app.ask("flush", "flushed"), QByteArray("1")) << scouting.told();
    const QString folder = scouting.home.folder;
    ASSERT_TRUE(QDir(folder).removeRecursively());
    ASSERT_TRUE(QDir().mkpath(folder));
    ReadOnlyMount mount(folder);
    ASSERT_TRUE(mount.mounted());

    ASSERT_EQ(scouting.app.ask("close", "close"), QByteArray("0"));
    ASSERT_TRUE(scouting.tap("leaveGame")) << scouting.told();
    ASSERT_TRUE(scouting.shows("quitGuardRetry")) << scouting.told();
    ASSERT_TRUE(mount.makeWritable());
    ASSERT_TRUE(scouting.tap("quitGuardRetry")) << scouting.told();
    scouting.expectEndedInOrder();
    EXPECT_EQ(eventsOf(scouting.home.onDisk(), 9220), 1);
    QFile training(QDir(folder).filePath(QLatin1String(TrainingStore::kFileName)));
    ASSERT_TRUE(training.open(QIODevice::ReadOnly));
    const Json sessions =
        Json::parse(training.readAll().toStdString(), nullptr, false).value("sessions", Json());
    ASSERT_TRUE(sessions.is_array());
    ASSERT_EQ(sessions.size(), 1u);
    EXPECT_EQ(sessions[0]["session"]["id"], 71);
    EXPECT_EQ(sessions[0]["pending"], true);
}

} // namespace
} // namespace tessaly::test
