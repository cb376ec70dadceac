// The folder lock as the gate of every write, the quit signals and the message of a launch that
// found the folder held, in this process: real lock files in temporary folders, real signals,
// real widgets. The processes that race for one folder are in single_instance_test.cpp.
#include "app_fixture.h"

#include "core/platform/folder_lock.h"
#include "core/platform/folder_write_gate.h"
#include "core/platform/quit_signals.h"
#include "core/platform/single_instance.h"
#include "core/training/training_store.h"
#include "presentation/app/already_open_notice.h"
#include "presentation/kit/app_modal.h"
#include "presentation/kit/app_text.h"
#include "presentation/kit/app_window.h"
#include "support/text_fit_check.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QLockFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QSysInfo>

#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace tessaly::test {
namespace {

// A data folder whose path is taken by a file: no lock file (nor anything else) can be made in
// it, for every user, root included, until the test takes the file away.
class BlockedFolder {
public:
    BlockedFolder() : m_folder(m_dir.filePath(QStringLiteral("Tessaly"))) {
        QFile file(m_folder);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    }
    QString path() const { return m_folder; }
    void unblock() const { ASSERT_TRUE(QFile::remove(m_folder)); }
    QString lockPath() const {
        return QDir(m_folder).filePath(QLatin1String(SingleInstance::kLockFileName));
    }
    bool answers() const {
        QLocalSocket socket;
        socket.connectToServer(SingleInstance::serverNameFor(m_folder));
        return socket.waitForConnected(200);
    }

private:
    QTemporaryDir m_dir;
    QString m_folder;
};

SingleInstance::Waits waitsWithRetry(std::chrono::milliseconds retry) {
    SingleInstance::Waits waits;
    waits.retry = retry;
    return waits;
}

TEST(FolderLock, AFolderThatCannotHoldTheLockIsTakenOnceItCan) {
    BlockedFolder folder;
    SingleInstance instance(folder.path(), waitsWithRetry(50ms));
    // The application starts, so the coach can read the data, but writes nothing.
    ASSERT_EQ(instance.acquire(), SingleInstance::Outcome::acquired);
    EXPECT_FALSE(instance.holdsLock());
    EXPECT_FALSE(instance.mayWrite());
    EXPECT_FALSE(QFile::exists(folder.lockPath()));

    // Without a write, the retry takes it, and from then on a later launch finds this one.
    folder.unblock();
    ASSERT_TRUE(QTest::qWaitFor([&] { return instance.holdsLock(); }, 20000));
    EXPECT_TRUE(instance.mayWrite());
    EXPECT_FALSE(instance.lostFolder());
    EXPECT_TRUE(QTest::qWaitFor([&] { return folder.answers(); }, 20000));
}

TEST(FolderLock, AWriteTakesTheLockBeforeItWrites) {
    BlockedFolder folder;
    SingleInstance instance(folder.path(), waitsWithRetry(std::chrono::hours(1)));
    ASSERT_EQ(instance.acquire(), SingleInstance::Outcome::acquired);
    folder.unblock();
    EXPECT_TRUE(instance.mayWrite());
    EXPECT_TRUE(instance.holdsLock());
    EXPECT_TRUE(QFile::exists(folder.lockPath()));
    EXPECT_TRUE(QTest::qWaitFor([&] { return folder.answers(); }, 20000));
}

TEST(FolderLock, AFolderTakenMeanwhileIsNeverWrittenAgain) {
    BlockedFolder folder;
    SingleInstance instance(folder.path(), waitsWithRetry(50ms));
    ASSERT_EQ(instance.acquire(), SingleInstance::Outcome::acquired);
    folder.unblock();
    ASSERT_TRUE(QDir().mkpath(folder.path()));
    auto other = std::make_unique<QLockFile>(folder.lockPath());
    other->setStaleLockTime(0);
    ASSERT_TRUE(other->tryLock(0));

    EXPECT_FALSE(instance.mayWrite());
    EXPECT_TRUE(instance.lostFolder());
    // Even once the other lets go: this one's data is an older view of the folder.
    other.reset();
    EXPECT_FALSE(instance.mayWrite());
    EXPECT_FALSE(instance.holdsLock());
    EXPECT_FALSE(QFile::exists(folder.lockPath()));
}

// The lock file taken away under a running application: the next write takes it again, in a
// folder made anew when the folder went too. Whatever stands in its place instead (another
// holder's lock, or a file that reads as stale) is left there and ends this one's writing for
// good; letting go leaves it alone too.
TEST(FolderLock, ALockTakenAwayIsTakenAgainButOneInItsPlaceIsLeft) {
    enum class Then { takenAgain, lost };
    const struct {
        const char *name;
        std::function<void(const QString &folder, const QString &lock)> takeAway;
        Then then;
        bool otherHolder = false;
    } cases[] = {
        {"the lock file removed", [](const QString &, const QString &lock) { QFile::remove(lock); },
         Then::takenAgain},
        {"the folder renamed",
         [](const QString &folder, const QString &) {
             ASSERT_TRUE(QDir().rename(folder, folder + QStringLiteral("-antiga")));
         },
         Then::takenAgain},
        {"a stale lock in its place",
         [](const QString &, const QString &lock) {
             QFile::remove(lock);
             QFile stale(lock);
             ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
             stale.write("2147480000\ntessaly\n" + QSysInfo::machineHostName().toUtf8() + "\n\n\n");
         },
         Then::lost},
        {"another holder took it",
         [](const QString &, const QString &lock) { QFile::remove(lock); }, Then::lost, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("Tessaly"));
        const QString lockPath =
            QDir(folder).filePath(QLatin1String(SingleInstance::kLockFileName));
        auto instance =
            std::make_unique<SingleInstance>(folder, waitsWithRetry(std::chrono::hours(1)));
        ASSERT_EQ(instance->acquire(), SingleInstance::Outcome::acquired);
        ASSERT_TRUE(instance->mayWrite());
        c.takeAway(folder, lockPath);
        std::unique_ptr<QLockFile> other;
        if (c.otherHolder) {
            other = std::make_unique<QLockFile>(lockPath);
            other->setStaleLockTime(0);
            ASSERT_TRUE(other->tryLock(0));
        }
        const QDateTime otherMade = QFileInfo(lockPath).birthTime();

        QLockFile reader(lockPath);
        qint64 pid = 0;
        if (c.then == Then::takenAgain) {
            EXPECT_TRUE(instance->mayWrite());
            EXPECT_FALSE(instance->lostFolder());
            ASSERT_TRUE(reader.getLockInfo(&pid, nullptr, nullptr));
            EXPECT_EQ(pid, QCoreApplication::applicationPid());
            // Letting go removes the lock it took again.
            instance.reset();
            EXPECT_FALSE(QFile::exists(lockPath));
        } else {
            EXPECT_FALSE(instance->mayWrite());
            EXPECT_TRUE(instance->lostFolder());
            EXPECT_FALSE(instance->mayWrite());
            instance.reset();
            EXPECT_TRUE(QFile::exists(lockPath)) << "what stands in its place stays";
            EXPECT_EQ(QFileInfo(lockPath).birthTime(), otherMade);
            if (other) {
                EXPECT_TRUE(other->isLocked());
            }
        }
    }
}

// Another launch judging the file holds its native lock for a moment; a take that meets it
// then must not claim the folder without it, or the next launch finds the native lock free and
// takes the folder too. The moment is made on purpose: a second descriptor holds the native
// lock of the file the take has just made.
TEST(FolderLock, TakingIsAllOrNothing) {
    const struct {
        const char *name;
        // The attempt before which the other descriptor lets go; -1: it never does.
        int releaseBefore;
        FolderLock::Take expected;
    } cases[] = {
        {"held for a moment", 2, FolderLock::Take::taken},
        {"held throughout", -1, FolderLock::Take::heldElsewhere},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("tessaly.lock"));
        const QByteArray native = QFile::encodeName(path);
        FolderLock lock(path);
        int other = -1;
        int attempts = 0;
        lock.setBeforeNativeLock([&](int attempt) {
            attempts = attempt + 1;
            if (attempt == 0) {
                other = ::open(native.constData(), O_RDONLY | O_CLOEXEC);
                ASSERT_GE(other, 0);
                ASSERT_EQ(::flock(other, LOCK_EX | LOCK_NB), 0);
            }
            if (attempt == c.releaseBefore) {
                ::close(other);
                other = -1;
            }
        });

        EXPECT_EQ(lock.tryTake(), c.expected);
        EXPECT_GT(attempts, 1) << "a native lock held for a moment is asked for again";
        if (c.expected == FolderLock::Take::taken) {
            EXPECT_TRUE(lock.isTaken());
            EXPECT_EQ(lock.check(), FolderLock::OnDisk::held);
            const int probe = ::open(native.constData(), O_RDONLY | O_CLOEXEC);
            ASSERT_GE(probe, 0);
            EXPECT_NE(::flock(probe, LOCK_EX | LOCK_NB), 0) << "the native lock is the holder's";
            ::close(probe);
        } else {
            EXPECT_FALSE(lock.isTaken());
            EXPECT_FALSE(QFile::exists(path)) << "a take that failed leaves no lock file";
        }
        if (other >= 0) ::close(other);
    }
}

// A lock file in QLockFile's layout with the lines given.
void writeLockFile(const QString &path, qint64 pid, const QByteArray &program,
                   const QByteArray &host, const QByteArray &machine, const QByteArray &boot) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray::number(pid) + '\n' + program + '\n' + host + '\n' + machine + '\n' +
               boot + '\n');
}

// A lock found in place whose native lock nobody holds is stale only when it was written on this
// machine and its process is gone: ended, running another program, or from before the machine
// restarted, which only a boot line of this system's form that differs proves. One written on
// another machine, or naming a live process of this one, is held and stays as it is.
TEST(FolderLock, ALockFoundIsTakenOnlyWhenItsProcessIsGoneFromThisMachine) {
    QProcess sleeper;
    sleeper.start(QStringLiteral("sleep"), {QStringLiteral("600")});
    ASSERT_TRUE(sleeper.waitForStarted());
    const qint64 live = sleeper.processId();
    const QByteArray host = QSysInfo::machineHostName().toUtf8();
    const QByteArray machine = QSysInfo::machineUniqueId();
    const QByteArray boot = QSysInfo::bootUniqueId();
    // A boot id of this system's form, not this boot's.
    QByteArray earlierBoot = boot;
    if (!earlierBoot.isEmpty()) earlierBoot[0] = earlierBoot.at(0) == 'a' ? 'b' : 'a';
    const qint64 gone = 2147480000;

    const struct {
        const char *name;
        qint64 pid;
        QByteArray program, host, machine, boot;
        FolderLock::Take expected;
        QString otherMachine;
    } cases[] = {
        {"this machine, its process ended",
         gone,
         "tessaly",
         host,
         machine,
         boot,
         FolderLock::Take::taken,
         {}},
        {"this machine, its id now runs another program",
         live,
         "tessaly",
         host,
         machine,
         boot,
         FolderLock::Take::taken,
         {}},
        {"this machine, before its restart",
         live,
         "sleep",
         host,
         machine,
         earlierBoot,
         boot.isEmpty() ? FolderLock::Take::heldElsewhere : FolderLock::Take::taken,
         {}},
        {"this machine, a boot line that is no boot id",
         live,
         "sleep",
         host,
         machine,
         "an-earlier-boot",
         FolderLock::Take::heldElsewhere,
         {}},
        {"this machine, its process alive",
         live,
         "sleep",
         host,
         machine,
         boot,
         FolderLock::Take::heldElsewhere,
         {}},
        {"another machine, a live id", live, "sleep", "quadra-central", "another-machine",
         "another-boot", FolderLock::Take::heldElsewhere, QStringLiteral("quadra-central")},
        {"another machine, an id that is free here", gone, "tessaly", "quadra-central",
         "another-machine", "another-boot", FolderLock::Take::heldElsewhere,
         QStringLiteral("quadra-central")},
        {"another machine of the same name", gone, "tessaly", host, "another-machine",
         "another-boot", FolderLock::Take::heldElsewhere, QString::fromUtf8(host)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("tessaly.lock"));
        writeLockFile(path, c.pid, c.program, c.host, c.machine, c.boot);
        QFile found(path);
        ASSERT_TRUE(found.open(QIODevice::ReadOnly));
        const QByteArray before = found.readAll();
        found.close();

        FolderLock lock(path);
        EXPECT_EQ(lock.tryTake(), c.expected);
        EXPECT_EQ(lock.otherMachine(), c.otherMachine);
        QFile after(path);
        ASSERT_TRUE(after.open(QIODevice::ReadOnly));
        const QByteArray now = after.readAll();
        if (c.expected == FolderLock::Take::taken) {
            EXPECT_TRUE(
                now.startsWith(QByteArray::number(QCoreApplication::applicationPid()) + '\n'));
        } else {
            EXPECT_EQ(now, before) << "a lock that cannot be judged stale stays as it is";
            EXPECT_FALSE(lock.isTaken());
        }
    }
    sleeper.kill();
    sleeper.waitForFinished();
}

// A launch over a folder whose lock names another machine does not wait for an answer that can
// never come: it says which machine, and the lock stays.
TEST(FolderLock, ALaunchOverAFolderHeldOnAnotherMachineSaysWhich) {
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("Tessaly"));
    ASSERT_TRUE(QDir().mkpath(folder));
    SingleInstance instance(folder);
    writeLockFile(instance.lockFilePath(), 4242, "tessaly", "quadra-central", "another-machine",
                  "another-boot");
    EXPECT_EQ(instance.acquire(), SingleInstance::Outcome::heldOnOtherMachine);
    EXPECT_EQ(instance.otherMachine(), QStringLiteral("quadra-central"));
    EXPECT_FALSE(instance.holdsLock());
    QLockFile reader(instance.lockFilePath());
    qint64 pid = 0;
    QString host;
    ASSERT_TRUE(reader.getLockInfo(&pid, &host, nullptr));
    EXPECT_EQ(pid, 4242);
    EXPECT_EQ(host, QStringLiteral("quadra-central"));
}

// The gate the context is given guards the data file and both training files.
class SwitchGate final : public FolderWriteGate {
public:
    bool mayWrite() override { return open; }
    std::atomic<bool> open{false};
};

// A context over `folder` whose every write asks `gate`, its data file loaded.
std::unique_ptr<AppContext> gatedContext(const QTemporaryDir &dir, const QString &folder,
                                         FolderWriteGate &gate) {
    AppContext::Options options =
        offlineOptions(folder, dir.filePath(QStringLiteral("settings.ini")));
    options.writeGate = &gate;
    auto context = std::make_unique<AppContext>(std::move(options));
    context->state().build();
    runTask(context->state().whenLoaded());
    return context;
}

// A team added, and the write of it waited for.
void addTeamAndFlush(AppStateNotifier &notifier, qint64 id, const QString &name) {
    AppState s = notifier.state();
    s.teams.append(Team{id, name, std::nullopt});
    notifier.publish(s);
    notifier.flushAndDrain();
}

TEST(FolderLock, TheContextWritesNothingWhileTheGateRefuses) {
    QTemporaryDir dir;
    SwitchGate gate;
    const std::unique_ptr<AppContext> owned =
        gatedContext(dir, dir.filePath(QStringLiteral("data")), gate);
    AppContext &context = *owned;
    AppStateNotifier &notifier = context.state();
    addTeamAndFlush(notifier, 41, QStringLiteral("Gaviões"));
    EXPECT_FALSE(notifier.isStateOnDisk());
    EXPECT_FALSE(QFile::exists(notifier.store().filePath()));

    TrainingStore &training = context.training();
    Json draft = Json::object();
    draft["note"] = "saltos";
    EXPECT_THROW(runTask(training.writeDraft(draft)), std::exception);
    EXPECT_FALSE(training.isDraftOnDisk());
    EXPECT_THROW(runTask(training.appendSaved(Json::array(), draft)), std::exception);
    EXPECT_FALSE(QFile::exists(training.fileStore().filePath()));
    EXPECT_FALSE(QFile::exists(training.draftStore().filePath()));

    gate.open = true;
    notifier.flushAndDrain();
    EXPECT_TRUE(notifier.isStateOnDisk());
    const AppState disk = AppState::decode(notifier.store().readBlocking().value_or("{}"));
    ASSERT_EQ(disk.teams.size(), 1);
    EXPECT_EQ(disk.teams.first().id, 41);
    EXPECT_TRUE(training.flushDraftBlocking());
    EXPECT_TRUE(QFile::exists(training.draftStore().filePath()));
}

// The real lock behind a gate that lets the test act right before each question.
class SteppedGate final : public FolderWriteGate {
public:
    explicit SteppedGate(SingleInstance &real) : m_real(real) {}
    bool mayWrite() override {
        if (beforeAsk) beforeAsk();
        return m_real.mayWrite();
    }
    bool lostForGood() const override { return m_real.lostForGood(); }
    void setLostListener(std::function<void()> listener) override {
        m_real.setLostListener(std::move(listener));
    }
    std::function<void()> beforeAsk;

private:
    SingleInstance &m_real;
};

QByteArray bytesOf(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Writing a large data file takes a while; another process may take the folder meanwhile. The
// gate is asked again once the temporary file is complete: the data file stays as the other
// process may have read it, the temporary file goes, and the save fails. The take happens on
// purpose at that moment.
TEST(FolderLock, AFolderTakenDuringAWriteKeepsItsDataFile) {
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("Tessaly"));
    SingleInstance instance(folder, waitsWithRetry(std::chrono::hours(1)));
    ASSERT_EQ(instance.acquire(), SingleInstance::Outcome::acquired);
    SteppedGate gate(instance);
    const std::unique_ptr<AppContext> context = gatedContext(dir, folder, gate);
    QSignalSpy lostFound(context.get(), &AppContext::dataFolderLostFound);
    AppStateNotifier &notifier = context->state();
    addTeamAndFlush(notifier, 41, QStringLiteral("Gaviões"));
    ASSERT_TRUE(notifier.isStateOnDisk());
    const QString dataPath = notifier.store().filePath();
    const QByteArray written = bytesOf(dataPath);

    std::unique_ptr<QLockFile> other;
    gate.beforeAsk = [&] {
        if (other || notifier.store().temporarySiblings().isEmpty()) return;
        QFile::remove(instance.lockFilePath());
        other = std::make_unique<QLockFile>(instance.lockFilePath());
        other->setStaleLockTime(0);
        EXPECT_TRUE(other->tryLock(0));
    };
    addTeamAndFlush(notifier, 42, QStringLiteral("Falcões"));

    ASSERT_TRUE(other) << "the folder was taken between the temporary write and the rename";
    EXPECT_FALSE(notifier.isStateOnDisk());
    EXPECT_EQ(bytesOf(dataPath), written);
    EXPECT_TRUE(notifier.store().temporarySiblings().isEmpty());
    EXPECT_TRUE(instance.lostFolder());
    EXPECT_TRUE(lostFound.count() > 0 || lostFound.wait(20000));
    EXPECT_TRUE(other->isLocked());
}

// A handler in place before, and whether a signal was ignored, as the system reports them.
void (*handlerOf(int number))(int) {
    struct sigaction action = {};
    ::sigaction(number, nullptr, &action);
    return action.sa_handler;
}

void earlierHandler(int) {}

TEST(QuitSignalsTest, EachQuitSignalBecomesOneRequestAndTheOldHandlerComesBack) {
    for (const int number : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(number);
        void (*const before)(int) = std::signal(number, earlierHandler);
        {
            QuitSignals quitSignals;
            ASSERT_TRUE(quitSignals.isInstalled());
            QSignalSpy requests(&quitSignals, &QuitSignals::quitRequested);
            ASSERT_EQ(std::raise(number), 0);
            ASSERT_TRUE(requests.count() > 0 || requests.wait(20000));
            ASSERT_EQ(requests.count(), 1);
            EXPECT_EQ(requests.first().first().toInt(), number);
        }
        EXPECT_EQ(handlerOf(number), &earlierHandler);
        std::signal(number, before);
    }
}

TEST(QuitSignalsTest, ASignalIgnoredAtStartStaysIgnored) {
    void (*const before)(int) = std::signal(SIGHUP, SIG_IGN);
    {
        QuitSignals quitSignals;
        EXPECT_EQ(handlerOf(SIGHUP), SIG_IGN);
        EXPECT_NE(handlerOf(SIGTERM), SIG_IGN);
    }
    EXPECT_EQ(handlerOf(SIGHUP), SIG_IGN);
    std::signal(SIGHUP, before);
}

class AlreadyOpenNoticeTest : public AppTest {};

TEST_F(AlreadyOpenNoticeTest, TheKitDialogTellsAndClosingItEndsTheWindow) {
    const std::unique_ptr<AppWindow> window = AlreadyOpenNotice::show();
    auto dialog = [&]() -> QWidget * {
        for (AppModalRoute *route : window->openModals())
            if (!route->isClosing() && route->dialog() &&
                route->dialog()->objectName() == QStringLiteral("alreadyOpenDialog"))
                return route->dialog();
        return nullptr;
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog() != nullptr; }, 20000));
    EXPECT_TRUE(window->isVisible());
    bool told = false;
    for (const AppText *text : dialog()->findChildren<AppText *>())
        told = told || text->text() == AlreadyOpenNotice::text();
    EXPECT_TRUE(told);
    EXPECT_EQ(AlreadyOpenNotice::text(),
              QStringLiteral("O Tessaly já está aberto. Use a janela que já está aberta ou "
                             "feche-a antes de abrir de novo."));

    auto *ok = dialog()->findChild<QWidget *>(QStringLiteral("alreadyOpenOk"));
    ASSERT_NE(ok, nullptr);
    QTest::mouseClick(ok, Qt::LeftButton, Qt::NoModifier, ok->rect().center());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !window->isVisible(); }, 20000));
}

// The message names a file by its whole path, however long: the window is as tall as the whole
// text needs at its width, a path without spaces wraps anywhere, and nothing is cut.
TEST_F(AlreadyOpenNoticeTest, TheWholeMessageShowsWithALongPath) {
    QString path =
        QStringLiteral("/home/treinadora-da-equipe-de-base-do-clube/.local/share/Tessaly/"
                       "Tessaly/");
    path += QString(120 - path.size() - 12, u'x') + QStringLiteral("tessaly.lock");
    ASSERT_EQ(path.size(), 120);
    const QString message = AlreadyOpenNotice::inTheWayText(FolderLock::InTheWay::folder, path);
    const std::unique_ptr<AppWindow> window = AlreadyOpenNotice::show(message);
    auto shownText = [&]() -> AppText * {
        for (AppModalRoute *route : window->openModals())
            if (!route->isClosing() && route->dialog())
                for (AppText *text : route->dialog()->findChildren<AppText *>())
                    if (text->text() == message) return text;
        return nullptr;
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return shownText() != nullptr; }, 20000));
    const auto withoutBlanks = [](QString text) {
        text.remove(QRegularExpression(QStringLiteral("\\s")));
        return text;
    };
    // Every line of it inside the window, and the lines hold the whole text.
    auto whole = [&] {
        AppText *text = shownText();
        if (text == nullptr || !text->isVisible()) return false;
        const QRect inWindow(text->mapTo(window.get(), QPoint(0, 0)), text->size());
        return window->rect().contains(inWindow) &&
               text->height() >= text->heightForWidth(text->width()) &&
               withoutBlanks(text->shownLines(text->width()).join(QString())) ==
                   withoutBlanks(message);
    };
    EXPECT_TRUE(QTest::qWaitFor(whole, 20000)) << "as it opens: " << window->height();
    // Then made too short on purpose at each width.
    for (const int width : {520, 300, 800}) {
        SCOPED_TRACE(width);
        window->resize(width, 160);
        EXPECT_TRUE(QTest::qWaitFor(whole, 20000)) << window->height();
        EXPECT_EQ(window->width(), width);
        EXPECT_TRUE(textsCutWithoutTrace(window.get()).isEmpty())
            << textsCutWithoutTrace(window.get()).join(u'|').toStdString();
    }
}

} // namespace
} // namespace tessaly::test
