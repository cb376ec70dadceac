// One running application per data folder, with the real `tessaly` executable started over a
// temporary home: a second launch hands over to the first and touches nothing, a lock left by
// a killed process is taken over, a holder that does not answer refuses the launch, twenty
// launches at once leave one application, and a quit by signal writes what waits and lets the
// folder go. Where a test must make the application record work, it starts `app_run_child`:
// the same run as `main` with a control line on its standard input.
#include "app/app_processes.h"
#include "app/mount_namespace.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <memory>
#include <sys/file.h>
#include <vector>

namespace tessaly::test {
namespace {

TEST(OneAppPerDataFolder, ASecondLaunchHandsOverAndTouchesNothing) {
    Home home;
    const QDateTime seeded = QFileInfo(home.dataPath()).lastModified();
    std::unique_ptr<QProcess> first = home.launch();
    ASSERT_TRUE(home.waitUntilHeld()) << first->readAllStandardError().toStdString();
    EXPECT_EQ(home.lockHolder(), first->processId());
    // The first has read the data file and written it back: from here on it is settled.
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo(home.dataPath()).lastModified() != seeded; },
                                kStartMs));
    const QMap<QString, QByteArray> before = home.snapshot();

    for (int launch = 0; launch < 2; ++launch) {
        SCOPED_TRACE(launch);
        std::unique_ptr<QProcess> second = home.launch();
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return second->state() == QProcess::NotRunning; }, kStartMs));
        EXPECT_EQ(second->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(second->exitCode(), 0) << second->readAllStandardError().toStdString();
    }
    EXPECT_EQ(first->state(), QProcess::Running);
    EXPECT_EQ(home.lockHolder(), first->processId());
    EXPECT_EQ(home.snapshot(), before);
    const AppState onDisk = AppState::decode(
        LocalStore(home.folder, QString::fromLatin1(AppStateNotifier::kDataFileName))
            .readBlocking()
            .value_or("{}"));
    ASSERT_EQ(onDisk.teams.size(), 1);
    EXPECT_EQ(onDisk.teams.first().name, QStringLiteral("Primeira equipe"));
    stop(*first);
}

TEST(OneAppPerDataFolder, TheLockOfAKilledProcessIsTakenOver) {
    Home home;
    std::unique_ptr<QProcess> first = home.launch();
    ASSERT_TRUE(home.waitUntilHeld()) << first->readAllStandardError().toStdString();
    first->kill();
    ASSERT_TRUE(first->waitForFinished(kStartMs));
    EXPECT_EQ(first->exitStatus(), QProcess::CrashExit);
    ASSERT_TRUE(QFile::exists(home.lockPath()));

    std::unique_ptr<QProcess> next = home.launch();
    ASSERT_TRUE(QTest::qWaitFor([&] { return home.lockHolder() == next->processId(); }, kStartMs))
        << next->readAllStandardError().toStdString();
    ASSERT_TRUE(home.waitUntilHeld());
    EXPECT_EQ(next->state(), QProcess::Running);
    stop(*next);
}

// A holder that does not answer, or one on another machine that no answer can come from: the
// launch refuses, tells the coach why in words, naming the process that holds the folder (a
// Tessaly only when it runs this program) or the machine, and the lock file, and waits for them
// to read it, having opened nothing and left the lock as it found it.
TEST(OneAppPerDataFolder, AFolderHeldWhereNoAnswerComesRefusesTheLaunch) {
    enum class Holder { thisTest, unidentified, liveTessaly, otherMachine };
    const struct {
        const char *name;
        Holder holder;
    } cases[] = {{"another program that does not answer", Holder::thisTest},
                 // As a hung Tessaly in another pid namespace: its lock names an id that reads
                 // as nobody's here, and the native lock is held.
                 {"an unidentified process holding the native lock", Holder::unidentified},
                 {"a Tessaly that does not answer for this folder", Holder::liveTessaly},
                 {"a lock from another machine", Holder::otherMachine}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Home home;
        // This test process holds the folder and listens to nobody; or the file names a real
        // Tessaly that runs over another folder and listens there only; or it names a machine
        // that cannot be asked.
        QLockFile held(home.lockPath());
        held.setStaleLockTime(0);
        Home elsewhere;
        std::unique_ptr<QProcess> tessaly;
        QByteArray expected;
        int nativeHolder = -1;
        if (c.holder == Holder::unidentified) {
            QFile file(home.lockPath());
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("2147480000\ntessaly\n" + QSysInfo::machineHostName().toUtf8() + '\n' +
                       QSysInfo::machineUniqueId() + '\n' + QSysInfo::bootUniqueId() + '\n');
            file.close();
            nativeHolder = ::open(QFile::encodeName(home.lockPath()).constData(), O_RDONLY);
            ASSERT_EQ(::flock(nativeHolder, LOCK_EX | LOCK_NB), 0);
            expected = "A pasta de dados do Tessaly está em uso por um programa deste computador "
                       "que não respondeu";
        } else if (c.holder == Holder::thisTest) {
            ASSERT_TRUE(held.tryLock(0));
            expected = "A pasta de dados do Tessaly está em uso pelo processo " +
                       QByteArray::number(QCoreApplication::applicationPid()) + " (“" +
                       QFileInfo(QCoreApplication::applicationFilePath()).fileName().toUtf8() +
                       "”), que não respondeu";
        } else {
            QFile file(home.lockPath());
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            if (c.holder == Holder::liveTessaly) {
                tessaly = elsewhere.launch();
                ASSERT_TRUE(elsewhere.waitUntilHeld()) << tessaly->readAllStandardError().data();
                const QByteArray pid = QByteArray::number(tessaly->processId());
                file.write(pid + '\n' +
                           QFileInfo(QStringLiteral(TESSALY_APP_BINARY)).fileName().toUtf8() +
                           '\n' + QSysInfo::machineHostName().toUtf8() + '\n' +
                           QSysInfo::machineUniqueId() + '\n' + QSysInfo::bootUniqueId() + '\n');
                expected = "O Tessaly já está aberto (processo " + pid + ", “tessaly”)";
            } else {
                file.write("4242\ntessaly\nquadra-central\nanother-machine\nanother-boot\n");
                expected = QStringLiteral("A pasta de dados do Tessaly está aberta no computador "
                                          "“quadra-central”")
                               .toUtf8();
            }
        }
        const QMap<QString, QByteArray> before = home.snapshot();

        std::unique_ptr<QProcess> refused = home.launch();
        QByteArray told;
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                told += refused->readAllStandardError();
                return told.contains(expected) || refused->state() == QProcess::NotRunning;
            },
            kStartMs));
        ASSERT_TRUE(told.contains(expected)) << told.toStdString();
        EXPECT_TRUE(told.contains(QFile::encodeName(home.lockPath()))) << told.toStdString();
        // Deleting a file whose native lock a process holds frees nothing.
        if (c.holder == Holder::thisTest || c.holder == Holder::unidentified) {
            EXPECT_FALSE(told.contains("apague o arquivo de trava")) << told.toStdString();
        }
        // It waits for the coach to read the message, having opened nothing.
        EXPECT_EQ(refused->state(), QProcess::Running);
        EXPECT_EQ(home.snapshot(), before);
        stop(*refused);
        EXPECT_EQ(home.snapshot(), before);
        if (tessaly) stop(*tessaly);
        if (nativeHolder >= 0) ::close(nativeHolder);
    }
}

// A refusal follows the lock while the coach reads it: once the way out it named is taken (the
// hung Tessaly ended, what stood where the lock goes taken away), the notice goes and the
// launch opens its window by itself, without another launch. So it goes too when the hung
// Tessaly, let go on, first answers that it showed its window and then handles a close that
// waited for it: the launch never opens while that Tessaly holds the folder, and opens once it
// has ended. Every process ends with 0.
TEST(OneAppPerDataFolder, ARefusalOpensByItselfOnceItsWayOutIsTaken) {
    enum class Holder { stoppedTessaly, answersThenCloses, folderInTheWay };
    const struct {
        const char *name;
        Holder holder;
    } cases[] = {{"a stopped Tessaly, then killed", Holder::stoppedTessaly},
                 {"a stopped Tessaly let go on, which shows its window and then closes it",
                  Holder::answersThenCloses},
                 {"a folder where the lock goes, then removed", Holder::folderInTheWay}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Home home;
        std::unique_ptr<QProcess> first;
        std::unique_ptr<Driven> closing;
        QByteArray expected;
        if (c.holder == Holder::stoppedTessaly) {
            first = home.launch();
            ASSERT_TRUE(home.waitUntilHeld()) << first->readAllStandardError().toStdString();
            sendSignal(*first, SIGSTOP);
            expected =
                "O Tessaly já está aberto (processo " + QByteArray::number(first->processId());
        } else if (c.holder == Holder::answersThenCloses) {
            closing = std::make_unique<Driven>(home.launchDriven());
            ASSERT_TRUE(closing->waitFor("ready")) << closing->errors().toStdString();
            // The launch asks twice while it hangs: in its quiet wait, a question it drops when
            // it tells the coach, and again while its notice shows. The close waits behind the
            // answer to the second, the one the launch reads.
            ASSERT_EQ(closing->ask("closeonshow 2", "closeonshow"), QByteArray("2"));
            sendSignal(closing->process(), SIGSTOP);
            // Another program than the launch's, which answers for the folder at its socket.
            expected = "O Tessaly já está aberto neste computador, mas não respondeu";
        } else {
            ASSERT_TRUE(QDir().mkdir(home.lockPath()));
            expected = "no lugar do arquivo de trava dela há uma pasta";
        }

        std::unique_ptr<QProcess> launch = home.launch();
        QByteArray told;
        const auto read = [&] { told += launch->readAllStandardError(); };
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                read();
                return told.contains(expected) || launch->state() == QProcess::NotRunning;
            },
            kStartMs))
            << told.toStdString();
        ASSERT_TRUE(told.contains(expected)) << told.toStdString();
        EXPECT_TRUE(told.contains("Deixe este aviso aberto")) << told.toStdString();
        ASSERT_EQ(launch->state(), QProcess::Running);

        if (first) {
            first->kill();
            ASSERT_TRUE(first->waitForFinished(kStartMs));
        } else if (closing) {
            sendSignal(closing->process(), SIGCONT);
            // It has answered the launch's questions, its window shown, before the close.
            for (int asked = 0; asked < 2; ++asked)
                EXPECT_TRUE(closing->waitFor("asked")) << closing->errors().toStdString();
            ASSERT_TRUE(ended(closing->process())) << closing->errors().toStdString();
            EXPECT_EQ(closing->process().exitStatus(), QProcess::NormalExit);
            EXPECT_EQ(closing->process().exitCode(), 0) << closing->errors().toStdString();
        } else {
            ASSERT_TRUE(QDir().rmdir(home.lockPath()));
        }
        const QDateTime dataWritten = QFileInfo(home.dataPath()).lastModified();
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                read();
                return told.contains("A pasta de dados ficou livre") ||
                       launch->state() == QProcess::NotRunning;
            },
            kStartMs))
            << told.toStdString();
        EXPECT_EQ(home.lockHolder(), launch->processId()) << told.toStdString();
        if (closing) {
            EXPECT_TRUE(told.contains("respondeu que mostrou a janela dele")) << told.toStdString();
        }
        EXPECT_TRUE(home.waitUntilHeld());
        // It has read the data file and written it back, as a window that opened does.
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return QFileInfo(home.dataPath()).lastModified() != dataWritten; }, kStartMs));
        ASSERT_EQ(launch->state(), QProcess::Running) << "its window stays open";
        sendSignal(*launch, SIGTERM);
        ASSERT_TRUE(ended(*launch));
        read();
        EXPECT_EQ(launch->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(launch->exitCode(), 0) << told.toStdString();
        EXPECT_FALSE(QFile::exists(home.lockPath()));
    }
}

// A log-out or a shutdown: the work recorded a moment before is written (the child's saving
// would wait ten minutes), the lock file goes and the process ends normally.
TEST(OneAppPerDataFolder, AQuitSignalWritesWhatWaitsAndLetsTheFolderGo) {
    for (const int number : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(number);
        Home home(liveGame());
        Driven app(home.launchDriven());
        ASSERT_TRUE(app.waitFor("ready")) << app.errors().toStdString();
        ASSERT_EQ(app.ask("events 5", "events"), QByteArray("5"));
        ASSERT_EQ(eventsOf(home.onDisk(), 9220), 0);

        sendSignal(app.process(), number);
        ASSERT_TRUE(ended(app.process())) << app.errors().toStdString();
        EXPECT_EQ(app.process().exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(app.process().exitCode(), 0) << app.errors().toStdString();
        EXPECT_EQ(eventsOf(home.onDisk(), 9220), 5);
        EXPECT_FALSE(QFile::exists(home.lockPath()));
        EXPECT_TRUE(app.errors().contains("Encerrando pelo sinal " + QByteArray::number(number)))
            << app.errors().toStdString();
    }
}

// The real executable: its load asks to write the file back (an extra unfinished game is
// pruned) a second after it ends; the signal comes as soon as the load shows.
TEST(OneAppPerDataFolder, SigtermEndsTheRealApplicationInOrder) {
    AppState seed = liveGame();
    // Logged when the loaded state is first shown, which is when the write-back starts waiting.
    seed.themePreset = QStringLiteral("temaQueNaoExiste");
    Game older = samples::gameAgainst(9230, 9201, QStringLiteral("Águias"));
    older.date = samples::at(1600000000000);
    seed.games.append(older);
    seed.games.first().date = samples::at(1700000000000);
    Home home(seed);

    std::unique_ptr<QProcess> app = home.launch();
    QByteArray told;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            told += app->readAllStandardError();
            return told.contains("temaQueNaoExiste") || app->state() == QProcess::NotRunning;
        },
        kStartMs));
    ASSERT_EQ(app->state(), QProcess::Running) << told.toStdString();
    sendSignal(*app, SIGTERM);
    ASSERT_TRUE(ended(*app));
    told += app->readAllStandardError();
    EXPECT_EQ(app->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(app->exitCode(), 0) << told.toStdString();
    EXPECT_FALSE(QFile::exists(home.lockPath()));
    const AppState disk = home.onDisk();
    ASSERT_EQ(disk.games.size(), 1) << told.toStdString();
    EXPECT_EQ(disk.games.first().id, 9220);
}

// Launches racing for the folder while the application takes it and runs: each one that judges
// the lock holds its native lock for a moment, and the application's own take may fall in that
// moment. Whatever the timing, the application ends up holding the folder alone, its lock is
// never deleted under it, and it keeps writing.
TEST(OneAppPerDataFolder, LaunchersRacingALiveHolderNeverTakeItsLock) {
    Home home(liveGame());
    const QString stopFile = home.dir.filePath(QStringLiteral("stop"));
    std::vector<std::unique_ptr<QProcess>> racers;
    for (int i = 0; i < 4; ++i) {
        auto racer = std::make_unique<QProcess>();
        racer->start(QStringLiteral(TESSALY_CHILD_folder_lock_child), {home.lockPath(), stopFile});
        ASSERT_TRUE(racer->waitForStarted(kStartMs));
        ASSERT_TRUE(racer->waitForReadyRead(kStartMs));
        ASSERT_TRUE(racer->readLine().startsWith("started"));
        racers.push_back(std::move(racer));
    }

    Driven app(home.launchDriven());
    ASSERT_TRUE(app.waitFor("ready")) << app.errors().toStdString();
    const qint64 holder = app.process().processId();
    ASSERT_EQ(home.lockHolder(), holder);
    // The racers go on judging a lock that is now held, a few thousand rounds each, while the
    // application writes.
    const auto ticks = [](QProcess &racer, int wanted) {
        int seen = 0;
        while (seen < wanted) {
            if (!racer.canReadLine() && !racer.waitForReadyRead(kStartMs)) return false;
            while (racer.canReadLine())
                if (racer.readLine().startsWith("tick")) ++seen;
        }
        return true;
    };
    for (int round = 0; round < 3; ++round) {
        ASSERT_EQ(app.ask("events 1", "events"), QByteArray("1"));
        for (const auto &racer : racers) ASSERT_TRUE(ticks(*racer, 2));
        ASSERT_EQ(app.ask("flush", "flushed"), QByteArray("1")) << app.errors().toStdString();
        EXPECT_EQ(home.lockHolder(), holder);
    }
    QFile stop(stopFile);
    ASSERT_TRUE(stop.open(QIODevice::WriteOnly));
    stop.close();
    for (const auto &racer : racers) {
        ASSERT_TRUE(racer->waitForFinished(kStartMs));
        const QByteArray summary = racer->readAll();
        EXPECT_TRUE(summary.contains("rounds")) << summary.toStdString();
    }
    EXPECT_EQ(home.lockHolder(), holder);
    EXPECT_EQ(app.ask("flush", "flushed"), QByteArray("1"));
    EXPECT_FALSE(app.errors().contains("outro Tessaly")) << app.errors().toStdString();
    EXPECT_FALSE(app.errors().contains("trava da pasta de dados")) << app.errors().toStdString();
    EXPECT_EQ(eventsOf(home.onDisk(), 9220), 3);
}

// Launches that overlap (a double click that fires twice, an impatient coach): the first to take
// the folder runs, every other one finds it, hands over and ends with 0. One that waited longer
// than its quiet wait for the first to answer (twenty programs starting on two busy cores) has
// told the coach meanwhile, and still hands over once the first answers.
TEST(OneAppPerDataFolder, TwentyLaunchesAtOnceLeaveOneApplication) {
    Home home;
    std::vector<std::unique_ptr<QProcess>> launches;
    for (int i = 0; i < 20; ++i) launches.push_back(home.launch());
    auto running = [&] {
        return std::count_if(launches.cbegin(), launches.cend(),
                             [](const auto &p) { return p->state() != QProcess::NotRunning; });
    };
    // Twenty programs starting at once on two busy cores take their time.
    ASSERT_TRUE(QTest::qWaitFor([&] { return running() <= 1; }, 4 * kStartMs));
    ASSERT_EQ(running(), 1);
    for (const auto &launch : launches) {
        const QByteArray told = launch->readAllStandardError();
        if (launch->state() != QProcess::NotRunning) {
            EXPECT_EQ(home.lockHolder(), launch->processId());
            continue;
        }
        EXPECT_EQ(launch->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(launch->exitCode(), 0) << told.toStdString();
    }
    for (const auto &launch : launches) stop(*launch);
}

// Two launches at the same moment, each the first process of a pid namespace of its own, so
// that each finds its own id in the other's lock: whichever judges the other's file first, one
// window opens and the other hands over to it, round after round.
TEST(OneAppPerDataFolder, TwoLaunchesWithTheSameIdLeaveOneApplication) {
    const QStringList pidNamespace{QStringLiteral("-p"), QStringLiteral("-f"),
                                   QStringLiteral("--mount-proc"), QStringLiteral("--kill-child")};
    QProcess probe;
    probe.start(QStringLiteral("unshare"), pidNamespace + QStringList{QStringLiteral("true")});
    if (!probe.waitForFinished(kStartMs) || probe.exitCode() != 0)
        GTEST_SKIP() << "no pid namespace of its own here (unshare -p needs root)";
    for (int round = 0; round < 6; ++round) {
        SCOPED_TRACE(round);
        Home home;
        std::unique_ptr<QProcess> launches[2];
        for (auto &launch : launches)
            launch =
                home.launchProgram(QStringLiteral("unshare"), {},
                                   pidNamespace + QStringList{QStringLiteral(TESSALY_APP_BINARY)});
        const auto running = [&] {
            return std::count_if(std::begin(launches), std::end(launches),
                                 [](const auto &p) { return p->state() != QProcess::NotRunning; });
        };
        ASSERT_TRUE(QTest::qWaitFor([&] { return running() <= 1; }, 2 * kStartMs));
        ASSERT_EQ(running(), 1);
        for (const auto &launch : launches) {
            if (launch->state() != QProcess::NotRunning) continue;
            EXPECT_EQ(launch->exitStatus(), QProcess::NormalExit);
            EXPECT_EQ(launch->exitCode(), 0) << launch->readAllStandardError().toStdString();
        }
        // The one left holds the folder and answers for it.
        EXPECT_TRUE(home.waitUntilHeld());
        EXPECT_EQ(home.lockHolder(), 1);
        for (const auto &launch : launches) stop(*launch);
    }
}

// The data folder removed under a running application (by hand, a cleaner, a sync client): the
// quit writes the data file again, with the work recorded before.
TEST(OneAppPerDataFolder, AQuitAfterTheFolderWentWritesTheDataFile) {
    Home home(liveGame());
    Driven app(home.launchDriven());
    ASSERT_TRUE(app.waitFor("ready")) << app.errors().toStdString();
    ASSERT_EQ(app.ask("events 2", "events"), QByteArray("2"));
    ASSERT_EQ(app.ask("flush", "flushed"), QByteArray("1"));
    ASSERT_TRUE(QDir(home.folder).removeRecursively());

    sendSignal(app.process(), SIGTERM);
    ASSERT_TRUE(ended(app.process()));
    EXPECT_EQ(app.process().exitCode(), 0) << app.errors().toStdString();
    EXPECT_EQ(eventsOf(home.onDisk(), 9220), 2) << app.errors().toStdString();
    EXPECT_FALSE(QFile::exists(home.lockPath()));
}

// The lock file taken away, or the data folder renamed, under a running application, and a
// second launch then takes the folder: from there on only the second writes the data file. The
// first tells the coach at once, before any change, with its lasting band and never with the
// toast that promises a later save; it writes nothing and leaves the second's lock alone when it
// quits.
TEST(OneAppPerDataFolder, ALockTakenAwayUnderARunningApplicationLeavesOneWriter) {
    const struct {
        const char *name;
        bool renameFolder;
    } cases[] = {{"the lock file removed", false}, {"the data folder renamed", true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Home home(liveGame());
        Driven first(home.launchDriven());
        ASSERT_TRUE(first.waitFor("ready")) << first.errors().toStdString();
        ASSERT_EQ(first.ask("events 1", "events"), QByteArray("1"));
        ASSERT_EQ(first.ask("flush", "flushed"), QByteArray("1"));
        ASSERT_EQ(home.lockHolder(), first.process().processId());

        if (c.renameFolder)
            ASSERT_TRUE(QDir().rename(home.folder, home.folder + QStringLiteral("-antiga")));
        else
            ASSERT_TRUE(QFile::remove(home.lockPath()));
        Driven second(home.launchDriven());
        ASSERT_TRUE(second.waitFor("ready")) << second.errors().toStdString();
        ASSERT_EQ(home.lockHolder(), second.process().processId());
        ASSERT_EQ(second.ask("theme lightWarm", "theme"), QByteArray("lightWarm"));
        ASSERT_EQ(second.ask("flush", "flushed"), QByteArray("1"));
        const QByteArray written = home.dataBytes();
        ASSERT_FALSE(written.isEmpty());

        EXPECT_TRUE(first.waitFor("notice")) << first.errors().toStdString();
        EXPECT_TRUE(first.errors().contains("outro Tessaly abriu a mesma pasta de dados"))
            << first.errors().toStdString();
        ASSERT_EQ(first.ask("events 3", "events"), QByteArray("3"));
        EXPECT_EQ(first.ask("flush", "flushed"), QByteArray("0"));
        EXPECT_EQ(home.dataBytes(), written);
        // Saving has kept failing long enough for the disk's toast, which must not come.
        EXPECT_TRUE(first.waitFor("lasting")) << first.errors().toStdString();
        EXPECT_FALSE(first.lines().contains("told"));

        sendSignal(first.process(), SIGTERM);
        ASSERT_TRUE(ended(first.process()));
        EXPECT_EQ(first.process().exitCode(), 0) << first.errors().toStdString();
        EXPECT_EQ(home.dataBytes(), written);
        EXPECT_EQ(home.lockHolder(), second.process().processId());

        sendSignal(second.process(), SIGTERM);
        ASSERT_TRUE(ended(second.process()));
        EXPECT_FALSE(QFile::exists(home.lockPath()));
        const AppState disk = home.onDisk();
        EXPECT_EQ(disk.themePreset, std::optional<QString>(QStringLiteral("lightWarm")));
        // The first's events reach the file only through what the second read at its start.
        EXPECT_EQ(eventsOf(disk, 9220), c.renameFolder ? 0 : 1);
    }
}

// A restore of the data folder puts back, over a running application's lock (`cp -p`, into the
// very file), the lock of an earlier run that was killed: no live process can have made it, so
// the running application takes its folder back and goes on saving, without the band that another
// Tessaly took the folder, and a later launch still hands over to it. So it goes where native
// locks cannot be had too, where the one socket that answers for the folder is its own.
TEST(OneAppPerDataFolder, AnEarlierRunsLockPutBackIsTakenBackAndSavingGoesOn) {
    for (const bool nativeLocks : {true, false}) {
        SCOPED_TRACE(nativeLocks ? "native locks" : "without native locks");
        const QMap<QString, QString> env =
            nativeLocks ? QMap<QString, QString>{} : withoutNativeLocks();
        Home home(liveGame());
        QTemporaryDir backup;
        const QString savedLock = backup.filePath(QStringLiteral("tessaly.lock"));
        {
            std::unique_ptr<QProcess> earlier =
                home.launchProgram(QStringLiteral(TESSALY_APP_BINARY), env);
            ASSERT_TRUE(home.waitUntilHeld()) << earlier->readAllStandardError().toStdString();
            ASSERT_EQ(home.lockHolder(), earlier->processId());
            ASSERT_EQ(QProcess::execute(QStringLiteral("cp"),
                                        {QStringLiteral("-p"), home.lockPath(), savedLock}),
                      0);
            earlier->kill();
            ASSERT_TRUE(earlier->waitForFinished(kStartMs));
        }

        Driven app(home.launchProgram(QStringLiteral(TESSALY_CHILD_app_run_child), env));
        ASSERT_TRUE(app.waitFor("ready")) << app.errors().toStdString();
        const qint64 running = app.process().processId();
        ASSERT_EQ(home.lockHolder(), running);
        ASSERT_EQ(app.ask("events 1", "events"), QByteArray("1"));
        ASSERT_EQ(app.ask("flush", "flushed"), QByteArray("1"));

        ASSERT_EQ(QProcess::execute(QStringLiteral("cp"),
                                    {QStringLiteral("-p"), savedLock, home.lockPath()}),
                  0);
        // The application may look at its lock, and take it back, as soon as the copy is in: it
        // tells that it found another lock there instead.
        ASSERT_EQ(app.ask("events 2", "events"), QByteArray("2"));
        ASSERT_EQ(app.ask("flush", "flushed"), QByteArray("1")) << app.errors().toStdString();
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                return app.errors().contains("a trava da pasta de dados foi trocada por outra");
            },
            kStartMs))
            << app.errors().toStdString();
        EXPECT_EQ(home.lockHolder(), running);
        EXPECT_EQ(eventsOf(home.onDisk(), 9220), 3);

        std::unique_ptr<QProcess> later =
            home.launchProgram(QStringLiteral(TESSALY_CHILD_app_run_child), env);
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return later->state() == QProcess::NotRunning || home.lockHolder() != running; },
            kStartMs));
        stop(*later);
        EXPECT_EQ(later->exitCode(), 0) << later->readAllStandardError().toStdString();
        EXPECT_EQ(home.lockHolder(), running);

        sendSignal(app.process(), SIGTERM);
        ASSERT_TRUE(ended(app.process()));
        EXPECT_EQ(app.process().exitCode(), 0) << app.errors().toStdString();
        EXPECT_FALSE(app.waitFor("notice")) << "no band";
        EXPECT_FALSE(app.errors().contains("outro Tessaly")) << app.errors().toStdString();
        EXPECT_EQ(eventsOf(home.onDisk(), 9220), 3);
        EXPECT_FALSE(QFile::exists(home.lockPath()));
    }
}

// Two applications start over a full folder, neither can take the lock; once there is room, the
// one that takes it writes, and the other never writes again: it would put back its own view of
// the file over the first's work.
TEST(OneAppPerDataFolder, AFullFolderAtLaunchLetsOnlyOneApplicationWrite) {
    RUN_IN_OWN_MOUNT_NAMESPACE();
    Home home;
    FullFolder full(home.folder);
    ASSERT_TRUE(full.mounted());
    home.seed(liveGame());
    full.fill();

    Driven first(home.launchDriven());
    ASSERT_TRUE(first.waitFor("ready")) << first.errors().toStdString();
    Driven second(home.launchDriven());
    ASSERT_TRUE(second.waitFor("ready")) << second.errors().toStdString();
    EXPECT_FALSE(QFile::exists(home.lockPath()));

    // Nothing can be written while the folder is full.
    ASSERT_EQ(first.ask("events 5", "events"), QByteArray("5"));
    ASSERT_EQ(first.ask("flush", "flushed"), QByteArray("0"));
    EXPECT_EQ(eventsOf(home.onDisk(), 9220), 0);

    // With room, the first one's write takes the lock, unless the second one's retry took it
    // a moment before.
    full.free();
    const bool firstHolds = first.ask("flush", "flushed") == QByteArray("1");
    Driven &holder = firstHolds ? first : second;
    Driven &other = firstHolds ? second : first;
    ASSERT_TRUE(QTest::qWaitFor([&] { return home.lockHolder() == holder.process().processId(); },
                                kStartMs));
    const qsizetype held = firstHolds ? 5 : 0;
    ASSERT_EQ(holder.ask("events 2", "events"), QByteArray("2"));
    ASSERT_EQ(holder.ask("flush", "flushed"), QByteArray("1"));
    EXPECT_EQ(eventsOf(home.onDisk(), 9220), held + 2);

    const QByteArray written = home.dataBytes();
    ASSERT_EQ(other.ask("theme lightWarm", "theme"), QByteArray("lightWarm"));
    ASSERT_EQ(other.ask("events 3", "events"), QByteArray("3"));
    EXPECT_EQ(other.ask("flush", "flushed"), QByteArray("0"));
    EXPECT_EQ(home.dataBytes(), written);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return other.errors().contains("outro Tessaly abriu a mesma pasta de dados"); },
        kStartMs))
        << other.errors().toStdString();

    // Quitting writes nothing either, and leaves the holder's lock alone.
    sendSignal(other.process(), SIGTERM);
    ASSERT_TRUE(ended(other.process()));
    EXPECT_EQ(other.process().exitCode(), 0) << other.errors().toStdString();
    EXPECT_EQ(home.dataBytes(), written);
    EXPECT_EQ(home.lockHolder(), holder.process().processId());

    sendSignal(holder.process(), SIGTERM);
    ASSERT_TRUE(ended(holder.process()));
    EXPECT_EQ(holder.process().exitCode(), 0) << holder.errors().toStdString();
    EXPECT_FALSE(QFile::exists(home.lockPath()));
    const AppState disk = home.onDisk();
    EXPECT_EQ(eventsOf(disk, 9220), held + 2);
    EXPECT_NE(disk.themePreset, std::optional<QString>(QStringLiteral("lightWarm")));
}

} // namespace
} // namespace tessaly::test
