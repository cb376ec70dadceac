// The quit's write-back of the entry form's draft over a draft file that another writer put at
// the path (a backup the coach restored while the application was open).
#include "training_fixture.h"

#include <cstdio>

namespace tessaly::test {
namespace {

QByteArray draftBytesAt(const QString &path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// That file is kept in a dated copy beside the draft before the draft this run wrote replaces
// it; a draft file this run read is replaced without one.
TEST(TrainingDraftAtQuit, ADraftFileThisRunDidNotWriteIsKeptBeforeTheQuitReplacesIt) {
    TestContext ctx(QStringLiteral("http://127.0.0.1:9"));
    TrainingStore &training = ctx.context->training();
    const LocalStore &draftFile = training.draftStore();
    const Json mine{{"values", {{"fis_peso", "70"}}}};
    runTask(training.writeDraft(mine));
    ASSERT_TRUE(training.isDraftOnDisk());

    const QByteArray restored = R"({"values":{"fis_peso":"65"}})";
    const QString side = draftFile.filePath() + QStringLiteral(".copia");
    {
        QFile backup(side);
        ASSERT_TRUE(backup.open(QIODevice::WriteOnly));
        backup.write(restored);
    }
    ASSERT_EQ(::rename(QFile::encodeName(side).constData(),
                       QFile::encodeName(draftFile.filePath()).constData()),
              0);
    EXPECT_FALSE(training.isDraftOnDisk());

    EXPECT_TRUE(training.flushDraftBlocking());
    EXPECT_EQ(Json::parse(draftBytesAt(draftFile.filePath()).toStdString()), mine);
    const QStringList copies = draftFile.replacedCopies();
    ASSERT_EQ(copies.size(), 1);
    EXPECT_EQ(draftBytesAt(copies.first()), restored);

    // Read by this run, the next draft file is this run's to replace.
    const QByteArray again = R"({"values":{"fis_peso":"60"}})";
    {
        QFile f(draftFile.filePath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(again);
    }
    EXPECT_EQ(runTask(training.readDraft()), Json::parse(again.toStdString()));
    training.writeDraftNow(mine);
    EXPECT_EQ(Json::parse(draftBytesAt(draftFile.filePath()).toStdString()), mine);
    EXPECT_EQ(draftFile.replacedCopies(), copies);
}

} // namespace
} // namespace tessaly::test
