// The folder lock as the gate of every write, the quit signals and the message of a launch that
// found the folder held, in this process: real lock files in temporary folders, real signals,
// real widgets. The processes that race for one folder are in single_instance_test.cpp.
#include "app_fixture.h"

#include "app/app_processes.h"
#include "app/process_looks.h"
#include "core/platform/folder_lock.h"
#include "core/platform/folder_write_gate.h"
#include "core/platform/quit_signals.h"
#include "core/platform/single_instance.h"
#include "core/training/training_store.h"
#include "presentation/app/already_open_notice.h"
#include "presentation/kit/app_modal.h"
#include "presentation/kit/app_text.h"
#include "presentation/kit/app_window.h"
#include "support/child_process.h"
#include "support/text_fit_check.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QLockFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSemaphore>
#include <QSignalSpy>
#include <QSysInfo>
#include <QTemporaryFile>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace tessaly::test {
namespace {

// The id of a process of this program's user that has ended: a lock naming it was left behind.
qint64 endedProcessId() {
    QProcess ended;
    ended.start(QStringLiteral("true"));
    if (!ended.waitForStarted()) return -1;
    // Asked while it runs: a process that has ended has no id for QProcess.
    const qint64 id = ended.processId();
    return ended.waitForFinished() ? id : -1;
}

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

QByteArray bytesOf(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The lines of a lock of this machine and boot naming `pid`, run by this program from `ticks`.
QByteArray lockHere(qint64 pid, const QByteArray &ticks) {
    return QByteArray::number(pid) + '\n' +
           QFileInfo(QCoreApplication::applicationFilePath()).fileName().toUtf8() + '\n' +
           QSysInfo::machineHostName().toUtf8() + '\n' + QSysInfo::machineUniqueId() + '\n' +
           QSysInfo::bootUniqueId() + '\n' + ticks + '\n';
}

// Copies `lines` over the lock as a restore of the folder does (`cp -p`: into the very file, an
// hour-old time kept); the file at the path stays the same one.
void copyOver(const QString &lock, const QByteArray &lines) {
    QTemporaryDir backup;
    const QString saved = backup.filePath(QStringLiteral("tessaly.lock"));
    QFile file(saved);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(lines);
    file.close();
    ASSERT_TRUE(dateBy(saved, -3600));
    const auto inode = [&lock] {
        struct stat info {};
        return ::stat(QFile::encodeName(lock).constData(), &info) == 0 ? info.st_ino : 0;
    };
    const ino_t before = inode();
    ASSERT_EQ(QProcess::execute(QStringLiteral("cp"), {QStringLiteral("-p"), saved, lock}), 0);
    ASSERT_EQ(inode(), before);
}

// The lock file taken away under a running application: the next write takes it again, in a
// folder made anew when the folder went too. So does a lock put in its place that no live process
// can have made (an ended run's, as a restore of the folder puts it back). Whatever else stands
// in its place (another holder's lock, a live Tessaly's, another machine's, a folder) is left
// there and ends this one's writing for good; letting go leaves it alone too.
TEST(FolderLock, ALockTakenAwayIsTakenAgainButOneInItsPlaceIsLeft) {
    // An ended run of this program, and a live one, each begun before its lock is written.
    const qint64 endedRun = endedProcessId();
    ASSERT_GT(endedRun, 0);
    const LiveCopy live;
    ASSERT_GT(live.pid(), 0);
    const QByteArray liveStart = startTicksOf(live.pid());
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
         Then::takenAgain},
        {"an ended run's lock copied over it",
         [endedRun](const QString &, const QString &lock) {
             copyOver(lock, lockHere(endedRun, startTicksOf(QCoreApplication::applicationPid())));
         },
         Then::takenAgain},
        {"a live Tessaly's lock copied over it",
         [&live, liveStart](const QString &, const QString &lock) {
             copyOver(lock, lockHere(live.pid(), liveStart));
         },
         Then::lost},
        {"another machine's lock copied over it",
         [](const QString &, const QString &lock) {
             copyOver(lock, "2147480000\ntessaly\nquadra-central\nanother-machine\nanother-boot\n");
         },
         Then::lost},
        {"a folder in its place",
         [](const QString &, const QString &lock) {
             QFile::remove(lock);
             ASSERT_TRUE(QDir().mkdir(lock));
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
        const QByteArray otherBytes = bytesOf(lockPath);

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
            EXPECT_EQ(bytesOf(lockPath), otherBytes);
            if (other) {
                EXPECT_TRUE(other->isLocked());
            }
        }
    }
}

// A restore copies an ended run's lock into the very lock file as `cp` does: the file emptied
// first, its lines written after. A look between the two (a write, the watch) finds the file
// without lines, as a launch's lock reads while it is being made; the application neither writes
// then nor gives the folder up, and keeps holding it, native lock included. Once the lines are
// in, the lock no live process can have made is taken back, and saving goes on.
TEST(FolderLock, ALockLookedAtWhileACopyIsWrittenIntoItIsNotGivenUp) {
    const qint64 endedRun = endedProcessId();
    ASSERT_GT(endedRun, 0);
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("Tessaly"));
    const QString lockPath = QDir(folder).filePath(QLatin1String(SingleInstance::kLockFileName));
    const QByteArray native = QFile::encodeName(lockPath);
    SingleInstance instance(folder, waitsWithRetry(std::chrono::hours(1)));
    ASSERT_EQ(instance.acquire(), SingleInstance::Outcome::acquired);
    ASSERT_TRUE(instance.mayWrite());

    const int copying = ::open(native.constData(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    ASSERT_GE(copying, 0);
    EXPECT_FALSE(instance.mayWrite()) << "nothing tells yet whose the folder is";
    EXPECT_FALSE(instance.lostFolder());
    EXPECT_TRUE(instance.holdsLock());
    const int probe = ::open(native.constData(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(probe, 0);
    EXPECT_NE(::flock(probe, LOCK_EX | LOCK_NB), 0) << "its native lock is still held";
    ::close(probe);

    const QByteArray lines = lockHere(endedRun, startTicksOf(QCoreApplication::applicationPid()));
    ASSERT_EQ(::write(copying, lines.constData(), size_t(lines.size())), ssize_t(lines.size()));
    ::close(copying);
    ASSERT_TRUE(dateBy(lockPath, -3600));
    EXPECT_TRUE(instance.mayWrite());
    EXPECT_FALSE(instance.lostFolder());
    QLockFile reader(lockPath);
    qint64 pid = 0;
    ASSERT_TRUE(reader.getLockInfo(&pid, nullptr, nullptr));
    EXPECT_EQ(pid, QCoreApplication::applicationPid());
}

// A take and another launch's judge, or another launch with the same id (the first process of
// another pid namespace), at the same moment, each made on purpose right before the take asks
// for the native lock of the file it has just made. Whatever the moment, one of them holds the
// folder, by the native lock of the very file at the path, and the other does not.
TEST(FolderLock, TakingIsAllOrNothing) {
    enum class Other {
        // A judge holds the native lock of the new file until the attempt given (-1: for good).
        judgeHolding,
        // A launch with this process's id judges the new file as its own left-over, removes it
        // and takes the folder with a file of its own.
        sameIdTakes,
    };
    const struct {
        const char *name;
        Other other;
        int releaseBefore;
        FolderLock::Take expected;
    } cases[] = {
        {"a judge holding it for a moment", Other::judgeHolding, 2, FolderLock::Take::taken},
        {"a judge holding it throughout", Other::judgeHolding, -1, FolderLock::Take::taken},
        {"a launch with the same id taking it", Other::sameIdTakes, 0,
         FolderLock::Take::heldElsewhere},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("tessaly.lock"));
        const QByteArray native = QFile::encodeName(path);
        FolderLock lock(path);
        FolderLock sameId(path);
        int judge = -1;
        int files = 0;
        int attempts = 0;
        lock.setBeforeNativeLock([&](int file, int attempt) {
            files = std::max(files, file + 1);
            if (file == 0) attempts = attempt + 1;
            if (file != 0 || attempt != 0) {
                if (attempt == c.releaseBefore && judge >= 0) {
                    ::close(judge);
                    judge = -1;
                }
                return;
            }
            if (c.other == Other::sameIdTakes) {
                EXPECT_EQ(sameId.tryTake(), FolderLock::Take::taken);
                return;
            }
            judge = ::open(native.constData(), O_RDONLY | O_CLOEXEC);
            ASSERT_GE(judge, 0);
            ASSERT_EQ(::flock(judge, LOCK_EX | LOCK_NB), 0);
        });

        EXPECT_EQ(lock.tryTake(), c.expected);
        FolderLock &holder = c.expected == FolderLock::Take::taken ? lock : sameId;
        FolderLock &other = c.expected == FolderLock::Take::taken ? sameId : lock;
        EXPECT_TRUE(holder.isTaken());
        EXPECT_FALSE(other.isTaken());
        EXPECT_EQ(holder.check(), FolderLock::OnDisk::held);
        const int probe = ::open(native.constData(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(probe, 0);
        EXPECT_NE(::flock(probe, LOCK_EX | LOCK_NB), 0)
            << "the native lock of the file at the path is the holder's";
        ::close(probe);
        if (c.releaseBefore > 0) {
            EXPECT_EQ(files, 1) << "a native lock held for a moment is asked for again";
            EXPECT_GT(attempts, c.releaseBefore);
        }
        if (c.releaseBefore < 0) {
            EXPECT_EQ(files, 2) << "a file a judge keeps is made anew";
        }
        if (judge >= 0) ::close(judge);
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

// A writer takes the lock again (its file was removed) while another launch's judge holds the
// native lock of the file the take has just made, for as long as the test likes: the window's
// thread gets its answers about the folder meanwhile, and the folder stays this process's.
TEST(FolderLock, ARetakeMeetingAJudgeKeepsTheFolderAndNeverHoldsTheWindow) {
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("Tessaly"));
    SingleInstance instance(folder, waitsWithRetry(std::chrono::hours(1)));
    ASSERT_EQ(instance.acquire(), SingleInstance::Outcome::acquired);
    ASSERT_TRUE(QFile::remove(instance.lockFilePath()));
    const QByteArray native = QFile::encodeName(instance.lockFilePath());
    QSemaphore judging;
    QSemaphore answered;
    std::atomic<bool> answeredInTime = false;
    int judge = -1;
    instance.setBeforeNativeLock([&](int file, int attempt) {
        if (file != 0 || attempt != 0) return;
        judge = ::open(native.constData(), O_RDONLY | O_CLOEXEC);
        if (judge >= 0) (void)::flock(judge, LOCK_EX | LOCK_NB);
        judging.release();
        // The judge holds on until the window's thread has had its answers.
        answeredInTime = answered.tryAcquire(1, 60000);
    });
    std::atomic<bool> wrote = false;
    std::thread writer([&] { wrote = instance.mayWrite(); });
    const bool judged = judging.tryAcquire(1, 60000);
    const bool lost = instance.lostFolder();
    const bool holds = instance.holdsLock();
    answered.release();
    writer.join();
    ASSERT_TRUE(judged);
    EXPECT_TRUE(answeredInTime) << "the window's thread waited for the writer's take";
    EXPECT_FALSE(lost);
    EXPECT_FALSE(holds);
    EXPECT_TRUE(wrote) << "a judge is no holder: the folder stays this process's";
    EXPECT_TRUE(instance.holdsLock());
    EXPECT_FALSE(instance.lostFolder());
    const int probe = ::open(native.constData(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(probe, 0);
    EXPECT_NE(::flock(probe, LOCK_EX | LOCK_NB), 0) << "the file at the path is the one held";
    ::close(probe);
    if (judge >= 0) ::close(judge);
}

// Runs the calling test again as a process of its own whose files have no native locks (the
// shim of withoutNativeLocks preloaded); true in that run, where the test goes on.
bool rerunWithoutNativeLocks() {
    constexpr char kMarker[] = "TESSALY_TEST_WITHOUT_NATIVE_LOCKS";
    if (qEnvironmentVariableIsSet(kMarker)) return true;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    const QMap<QString, QString> shim = withoutNativeLocks();
    for (auto it = shim.cbegin(); it != shim.cend(); ++it) env.insert(it.key(), it.value());
    env.insert(QString::fromLatin1(kMarker), QStringLiteral("1"));
    runThisTestAgain(env, 4 * kStartMs);
    return false;
}

// A write finds the lock gone and none to take (something stood where the folder was), so the
// application lets its sockets go; meanwhile a restore puts the folder back with an earlier
// run's lock in it. Without native locks, a writer's take that judges that lock as the sockets
// close asks them whether another Tessaly listens there: this process's own is never taken for
// one, the lock is taken back, saving goes on, and a later launch finds it.
TEST(FolderLock, ATakeWhileTheSocketsCloseNeverHearsThisProcessAsAnotherTessaly) {
    if (!rerunWithoutNativeLocks()) return;
    {
        QTemporaryFile probe;
        ASSERT_TRUE(probe.open());
        const int locked = ::flock(int(probe.handle()), LOCK_EX | LOCK_NB);
        const int error = errno;
        ASSERT_TRUE(locked != 0 && error == ENOLCK) << "native locks are had here";
    }
    const qint64 earlierRun = endedProcessId();
    ASSERT_GT(earlierRun, 0);
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("Tessaly"));
    SingleInstance instance(folder, waitsWithRetry(std::chrono::hours(1)));
    ASSERT_EQ(instance.acquire(), SingleInstance::Outcome::acquired);
    ASSERT_TRUE(instance.mayWrite());

    ASSERT_TRUE(QDir(folder).removeRecursively());
    {
        QFile inTheWay(folder);
        ASSERT_TRUE(inTheWay.open(QIODevice::WriteOnly));
    }
    EXPECT_FALSE(instance.mayWrite());
    EXPECT_FALSE(instance.lostFolder());
    ASSERT_TRUE(QFile::remove(folder));
    ASSERT_TRUE(QDir().mkpath(folder));
    {
        QFile lock(instance.lockFilePath());
        ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
        lock.write(lockHere(earlierRun, startTicksOf(QCoreApplication::applicationPid())));
    }
    ASSERT_TRUE(dateBy(instance.lockFilePath(), -3600));

    std::vector<bool> takes;
    instance.setAfterSocketClosed([&] {
        std::thread writer([&] { takes.push_back(instance.mayWrite()); });
        writer.join();
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return !takes.empty(); }, kStartMs));
    EXPECT_EQ(std::count(takes.begin(), takes.end(), false), 0)
        << "this process's own socket was taken for another Tessaly's";
    EXPECT_FALSE(instance.lostFolder());
    EXPECT_TRUE(instance.mayWrite());
    QLockFile reader(instance.lockFilePath());
    qint64 pid = 0;
    ASSERT_TRUE(reader.getLockInfo(&pid, nullptr, nullptr));
    EXPECT_EQ(pid, QCoreApplication::applicationPid());
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            QLocalSocket socket;
            socket.connectToServer(SingleInstance::serverNameFor(folder));
            return socket.waitForConnected(200);
        },
        kStartMs));
}

// The data folder removed under the application (by hand, a cleaner, a sync client): the state
// the file held is on disk nowhere, and a quit writes the data file again, whether the quit
// holds the clock first or not.
TEST(FolderLock, AQuitAfterTheFolderWentWritesTheDataFile) {
    for (const bool prepared : {true, false}) {
        SCOPED_TRACE(prepared ? "the quit prepared first" : "a drain alone");
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("Tessaly"));
        SingleInstance instance(folder, waitsWithRetry(std::chrono::hours(1)));
        ASSERT_EQ(instance.acquire(), SingleInstance::Outcome::acquired);
        const std::unique_ptr<AppContext> context = gatedContext(dir, folder, instance);
        AppStateNotifier &notifier = context->state();
        addTeamAndFlush(notifier, 41, QStringLiteral("Gaviões"));
        const QString dataPath = notifier.store().filePath();
        ASSERT_TRUE(QFile::exists(dataPath));
        ASSERT_TRUE(QDir(folder).removeRecursively());

        if (prepared) notifier.prepareForQuit();
        notifier.flushAndDrain();
        const AppState disk = AppState::decode(bytesOf(dataPath));
        ASSERT_EQ(disk.teams.size(), 1);
        EXPECT_EQ(disk.teams.first().id, 41);
        EXPECT_TRUE(notifier.isStateOnDisk());
        EXPECT_TRUE(instance.holdsLock());
    }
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

    auto *ok = dialog()->findChild<QWidget *>(QStringLiteral("alreadyOpenOk"));
    ASSERT_NE(ok, nullptr);
    QTest::mouseClick(ok, Qt::LeftButton, Qt::NoModifier, ok->rect().center());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !window->isVisible(); }, 20000));
}

// Every refusal's notice stays up while the launch follows the lock and opens the application
// once the folder is free: none sends the coach to open Tessaly again, each says it opens by
// itself, and each way out it names is one that frees the folder.
TEST_F(AlreadyOpenNoticeTest, EveryNoticeSaysTheLaunchOpensByItself) {
    const QString lock = QStringLiteral("/pasta/tessaly.lock");
    const auto holder = [](bool running, bool same, bool native, bool listening) {
        FolderLock::Holder h;
        h.pid = 4242;
        h.program = QStringLiteral("tessaly");
        h.running = running;
        h.sameProgram = same;
        h.nativeHeld = native;
        h.listening = listening;
        return h;
    };
    const struct {
        const char *name;
        QString text;
        bool deleteTheLock;
    } cases[] = {
        {"the default", AlreadyOpenNotice::text(), false},
        {"another machine", AlreadyOpenNotice::otherMachineText(QStringLiteral("quadra"), lock),
         true},
        {"a Tessaly of this user",
         AlreadyOpenNotice::unansweredText(holder(true, true, false, false), lock), false},
        {"a Tessaly that listens",
         AlreadyOpenNotice::unansweredText(holder(false, false, false, true), lock), false},
        {"another program",
         AlreadyOpenNotice::unansweredText(holder(true, false, false, false), lock), true},
        {"another program holding the native lock",
         AlreadyOpenNotice::unansweredText(holder(true, false, true, false), lock), false},
        {"nothing known holding the native lock",
         AlreadyOpenNotice::unansweredText(holder(false, false, true, false), lock), false},
        {"nothing known",
         AlreadyOpenNotice::unansweredText(holder(false, false, false, false), lock), true},
        {"a Tessaly that is closing", AlreadyOpenNotice::closingText(), false},
        {"a folder in the way", AlreadyOpenNotice::inTheWayText(FolderLock::InTheWay::folder, lock),
         false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(c.text.contains(QStringLiteral("de novo"))) << c.text.toStdString();
        EXPECT_TRUE(c.text.contains(QStringLiteral("o Tessaly abre sozinho assim que a pasta de "
                                                   "dados ficar livre")))
            << c.text.toStdString();
        EXPECT_EQ(c.text.contains(QStringLiteral("apague o arquivo")), c.deleteTheLock)
            << c.text.toStdString();
    }
}

// A holder that answers, once the notice shows, that it is closing: the notice stays and says so
// instead, whole, with nothing left of the words that it did not answer.
TEST_F(AlreadyOpenNoticeTest, TheNoticeSaysAgainThatTheHolderIsClosing) {
    FolderLock::Holder holder;
    holder.pid = 4242;
    holder.program = QStringLiteral("tessaly");
    holder.running = true;
    holder.sameProgram = true;
    const std::unique_ptr<AppWindow> window = AlreadyOpenNotice::show(
        AlreadyOpenNotice::unansweredText(holder, QStringLiteral("/pasta/tessaly.lock")));
    const auto texts = [&] {
        QStringList shown;
        for (AppModalRoute *route : window->openModals())
            if (!route->isClosing() && route->dialog())
                for (const AppText *text : route->dialog()->findChildren<AppText *>())
                    if (text->isVisible()) shown << text->text();
        return shown;
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return texts().join(u' ').contains(u"4242"); }, 20000));

    const QString closing = AlreadyOpenNotice::closingText();
    AlreadyOpenNotice::retell(*window, closing);
    EXPECT_TRUE(texts().contains(closing)) << texts().join(u'|').toStdString();
    EXPECT_FALSE(texts().join(u' ').contains(QStringLiteral("não respondeu")));
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(textsCutWithoutTrace(window.get()).isEmpty())
        << textsCutWithoutTrace(window.get()).join(u'|').toStdString();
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
