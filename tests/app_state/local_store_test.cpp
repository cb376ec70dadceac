#include "core/app_state/local_store.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <QCoroTask>

#include <gtest/gtest.h>

using namespace tessaly;

namespace {

void put(const QString &path, const QByteArray &bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

QByteArray contentOf(const QString &path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return "<missing>";
    return f.readAll();
}

// The failure text of a write, empty when it succeeded (waitFor cannot carry exceptions).
QCoro::Task<std::string> failureOf(QCoro::Task<void> task) {
    try {
        co_await task;
    } catch (const LocalStoreError &e) {
        co_return std::string(e.what());
    }
    co_return std::string();
}

class LocalStoreTest : public ::testing::Test {
protected:
    // The template avoids the product name, which the former-name rule replaces.
    QTemporaryDir root{QDir::tempPath() + QStringLiteral("/store-XXXXXX")};
    QString folder = root.path() + QStringLiteral("/Tessaly/app");
    LocalStore store{folder, QStringLiteral("quorvel_data.json")};

    QStringList entries() const {
        return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name);
    }
};

} // namespace

TEST_F(LocalStoreTest, ReadsNothingAndCreatesNothingWhenThereIsNoFile) {
    EXPECT_EQ(store.readBlocking(), std::nullopt);
    EXPECT_FALSE(QDir(folder).exists());
    EXPECT_EQ(QCoro::waitFor(store.read()), std::nullopt);
}

TEST_F(LocalStoreTest, WriteReplacesTheFileAndLeavesNoTemporaryFile) {
    store.writeBlocking("primeiro");
    EXPECT_EQ(QCoro::waitFor(failureOf(store.write(QStringLiteral("São Paulo ✓")))), "");
    EXPECT_EQ(QCoro::waitFor(store.read()), QStringLiteral("São Paulo ✓"));
    EXPECT_EQ(entries(), (QStringList{"quorvel_data.json"}));
}

TEST_F(LocalStoreTest, FallsBackToTheNewestCompleteTemporarySibling) {
    const QString path = store.filePath();
    put(path + ".1700000000000000.tmp", "older");
    put(path + ".1700000000000001.tmp", "newer");
    put(path + ".1800000000000000.bak", "other extension");
    put(path + "x.1900000000000000.tmp", "another file name");
    QDir().mkpath(path + ".1900000000000000.tmp"); // a folder is no candidate
    EXPECT_EQ(store.readBlocking(), QByteArray("newer"));
    // Nothing is moved or deleted; the file itself wins once it exists.
    EXPECT_EQ(entries().size(), 5);
    put(path, "main");
    EXPECT_EQ(store.readBlocking(), QByteArray("main"));
}

TEST_F(LocalStoreTest, CopiesTheFormerProductsFileOnce) {
    const QString former = root.path() + QStringLiteral("/Varnholt/app/quorvel_data.json");
    put(former, R"({"loggedIn":true})");
    EXPECT_EQ(store.readBlocking(), QByteArray(R"({"loggedIn":true})"));
    EXPECT_EQ(contentOf(store.filePath()), QByteArray(R"({"loggedIn":true})"));
    EXPECT_EQ(contentOf(former), QByteArray(R"({"loggedIn":true})"));

    put(former, "changed later");
    EXPECT_EQ(store.readBlocking(), QByteArray(R"({"loggedIn":true})"));
}

TEST_F(LocalStoreTest, TextThatIsNotUtf8ReadsAsNothing) {
    put(store.filePath(), QByteArray("{\"a\":\"\xff\xfe\"}"));
    EXPECT_EQ(store.readBlocking(), std::nullopt);
    EXPECT_EQ(QCoro::waitFor(store.read()), std::nullopt);
}

TEST_F(LocalStoreTest, AFailedRenameKeepsTheOldFileAndRemovesTheTemporaryFile) {
    store.writeBlocking("old content");
    LocalStore failing = store;
    QString renamedFrom;
    failing.setRenameFunction([&](const QString &from, const QString &) {
        renamedFrom = from;
        throw LocalStoreError("rename falhou");
    });
    EXPECT_EQ(QCoro::waitFor(failureOf(failing.write(QStringLiteral("new content")))),
              "rename falhou");
    EXPECT_TRUE(renamedFrom.startsWith(store.filePath() + u'.'));
    EXPECT_TRUE(renamedFrom.endsWith(QStringLiteral(".tmp")));
    EXPECT_EQ(contentOf(store.filePath()), QByteArray("old content"));
    EXPECT_EQ(entries(), (QStringList{"quorvel_data.json"}));
}

TEST_F(LocalStoreTest, AFolderThatCannotBeWrittenFailsTheWriteAndIsReportedByIt) {
    // A file standing where the folder should be blocks every write, even for root.
    put(root.path() + "/Tessaly/app", "not a folder");
    EXPECT_THROW(store.writeBlocking("x"), LocalStoreError);
    EXPECT_NE(QCoro::waitFor(failureOf(store.write(QStringLiteral("x")))), "");
    QCoro::waitFor(store.backupCorrupt(QStringLiteral("ignored"))); // silent
    EXPECT_EQ(contentOf(root.path() + "/Tessaly/app"), QByteArray("not a folder"));
    EXPECT_EQ(store.readBlocking(), std::nullopt);
}

TEST_F(LocalStoreTest, CorruptCopyKeepsTheLastText) {
    QCoro::waitFor(store.backupCorrupt(QStringLiteral("first")));
    QCoro::waitFor(store.backupCorrupt(QStringLiteral("second")));
    EXPECT_EQ(store.corruptCopyPath(), store.filePath() + ".corrupt");
    EXPECT_EQ(contentOf(store.corruptCopyPath()), QByteArray("second"));
    EXPECT_EQ(store.readBlocking(), std::nullopt); // the corrupt copy is never read back
}
