// The folder lock as the gate of every write, the quit signals and the message of a launch that
// found the folder held, in this process: real lock files in temporary folders, real signals,
// real widgets. The processes that race for one folder are in single_instance_test.cpp.
#include "app_fixture.h"

#include "core/platform/folder_write_gate.h"
#include "core/platform/quit_signals.h"
#include "core/platform/single_instance.h"
#include "core/training/training_store.h"
#include "presentation/app/already_open_notice.h"
#include "presentation/kit/app_modal.h"
#include "presentation/kit/app_text.h"
#include "presentation/kit/app_window.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QLockFile>
#include <QSignalSpy>

#include <csignal>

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
// folder made anew when the folder went too, and takes over a stale file put in its place. A
// lock that another holder took meanwhile ends this one's writing for good, and letting go
// leaves that lock alone.
TEST(FolderLock, ALockTakenAwayIsTakenAgainUnlessAnotherHolderTookIt) {
    enum class Then { takenAgain, lost };
    const struct {
        const char *name;
        std::function<void(const QString &folder, const QString &lock)> takeAway;
        Then then;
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
             stale.write("2147480000\ntessaly\nhost\n\n\n");
         },
         Then::takenAgain},
        {"another holder took it",
         [](const QString &, const QString &lock) { QFile::remove(lock); }, Then::lost},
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
        if (c.then == Then::lost) {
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
            EXPECT_TRUE(QFile::exists(lockPath)) << "the other holder's lock stays";
            EXPECT_EQ(QFileInfo(lockPath).birthTime(), otherMade);
            EXPECT_TRUE(other->isLocked());
        }
    }
}

// The gate the context is given guards the data file and both training files.
class SwitchGate final : public FolderWriteGate {
public:
    bool mayWrite() override { return open; }
    std::atomic<bool> open{false};
};

TEST(FolderLock, TheContextWritesNothingWhileTheGateRefuses) {
    QTemporaryDir dir;
    SwitchGate gate;
    AppContext::Options options = offlineOptions(dir.filePath(QStringLiteral("data")),
                                                 dir.filePath(QStringLiteral("settings.ini")));
    options.writeGate = &gate;
    AppContext context(std::move(options));
    AppStateNotifier &notifier = context.state();
    notifier.build();
    runTask(notifier.whenLoaded());

    AppState s = notifier.state();
    s.teams.append(Team{41, QStringLiteral("Gaviões"), std::nullopt});
    notifier.publish(s);
    notifier.flushAndDrain();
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

} // namespace
} // namespace tessaly::test
