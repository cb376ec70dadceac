// A data folder on a file system with neither the kernel's rename that never replaces nor hard
// links that work (a FUSE or network file system), whatever error its link answers with: the
// training file's first save and the quit's write-back of a data file that went still land,
// and leave no temporary file or link behind. The test runs again as a process of its own with
// the shim that makes such a file system preloaded.
#include "training_fixture.h"

#include "core/app_state/app_state_notifier.h"
#include "support/child_process.h"
#include "support/state_samples.h"

#include <QDir>
#include <QProcess>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace tessaly::test {
namespace {

const char *const kUnderShim = "TESSALY_TEST_UNDER_WITHOUT_LINKS";

QByteArray contentAt(const QString &path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Runs the calling test again with the shim preloaded; whether that run passed.
void runUnderShim() {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kUnderShim), QStringLiteral("1"));
    env.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(TESSALY_WITHOUT_LINKS));
    // The shim comes before the sanitizers' runtime where the program has one.
    env.insert(QStringLiteral("ASAN_OPTIONS"), env.value(QStringLiteral("ASAN_OPTIONS")) +
                                                   QStringLiteral(":verify_asan_link_order=0"));
    runThisTestAgain(env, 240000);
}

// The folder's entries whose names begin with the store's file name: the file, and whatever a
// write left beside it.
QStringList entriesOf(const LocalStore &store) {
    return QDir(store.folder())
        .entryList({store.fileName() + u'*'}, QDir::AllEntries | QDir::Hidden | QDir::System,
                   QDir::Name);
}

// The file system as the shim makes it, checked on files of its own.
void expectShimInPlace(const QString &folder, int linkError, bool linkMadeFirst) {
    const QByteArray from = QFile::encodeName(folder + QStringLiteral("/sonda"));
    const QByteArray to = QFile::encodeName(folder + QStringLiteral("/sonda-ligada"));
    {
        QFile probe(QString::fromLocal8Bit(from));
        ASSERT_TRUE(probe.open(QIODevice::WriteOnly));
    }
    errno = 0;
    EXPECT_EQ(::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE),
              -1);
    EXPECT_EQ(errno, EINVAL);
    errno = 0;
    EXPECT_EQ(::link(from.constData(), to.constData()), -1);
    EXPECT_EQ(errno, linkError);
    EXPECT_EQ(::access(to.constData(), F_OK) == 0, linkMadeFirst);
    ::unlink(to.constData());
    ::unlink(from.constData());
}

TEST(AFolderWithoutLinks, TheFirstSaveAndAWriteBackWhereNothingIsLandWhateverTheLinkAnswers) {
    if (!qEnvironmentVariableIsSet(kUnderShim)) {
        runUnderShim();
        return;
    }
    const struct {
        const char *error;
        int value;
        bool madeFirst;
    } refusals[] = {
        {"ENOSYS", ENOSYS, false},
        {"EACCES", EACCES, false},
        {"EPERM", EPERM, false},
        {"EOPNOTSUPP", EOPNOTSUPP, false},
        // A network file system that made the link and lost the reply: the temporary name the
        // file was made under is what is left over, or the retried request's answer.
        {"EIO", EIO, true},
        {"EEXIST", EEXIST, true},
    };
    for (const auto &refusal : refusals) {
        SCOPED_TRACE(refusal.error);
        qputenv("TESSALY_TEST_LINK_ERRNO", refusal.error);
        qputenv("TESSALY_TEST_LINK_MADE", refusal.madeFirst ? "1" : "0");
        TestContext ctx(QStringLiteral("http://127.0.0.1:9"));
        TrainingStore &training = ctx.context->training();
        const LocalStore &trainingFile = training.fileStore();
        ASSERT_TRUE(QDir().mkpath(trainingFile.folder()));
        expectShimInPlace(trainingFile.folder(), refusal.value, refusal.madeFirst);

        // The training file's first save, in a folder that has none.
        const Json entry = training.newEntry(trainingSession(41, 5),
                                             {trainingMeasure(410, 41, 3, 72.5)}, std::nullopt);
        runTask(training.appendSaved(Json::array({entry}), Json::object()));
        const Json saved = Json::parse(contentAt(trainingFile.filePath()).toStdString());
        EXPECT_EQ(saved.value("sessions", Json()), Json::array({entry}));
        EXPECT_EQ(entriesOf(trainingFile), QStringList{trainingFile.fileName()});

        // The quit's write-back of a data file that went, and a write where nothing is that
        // finds a file there, which stays as it is.
        AppStateNotifier &notifier = ctx.context->state();
        notifier.build();
        runTask(notifier.whenLoaded());
        notifier.publish(samples::twoGameState());
        notifier.flushAndDrain();
        ASSERT_TRUE(QFile::remove(notifier.store().filePath()));
        notifier.flushAndDrain();
        EXPECT_EQ(contentAt(notifier.store().filePath()), samples::twoGameState().encode());
        EXPECT_THROW(notifier.store().writeBlocking("{}", LocalStore::Placement::whereNothingIs),
                     LocalStoreFileAppearedError);
        EXPECT_EQ(contentAt(notifier.store().filePath()), samples::twoGameState().encode());
        EXPECT_EQ(entriesOf(notifier.store()), QStringList{notifier.store().fileName()});
        EXPECT_TRUE(notifier.store().replacedCopies().isEmpty());
    }
}

} // namespace
} // namespace tessaly::test
