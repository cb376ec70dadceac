#include "core/app_state/local_store.h"

#include "app/mount_namespace.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <cstdio>
#include <ctime>
#include <functional>
#include <optional>
#include <stdexcept>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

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

// The failure text of a write, empty when it succeeded.
std::string failureOf(const std::function<void()> &write) {
    try {
        write();
    } catch (const LocalStoreError &e) {
        return e.what();
    }
    return {};
}

// The warnings logged while it lives, on this thread.
class LogLines {
public:
    LogLines() {
        kept().clear();
        m_previous = qInstallMessageHandler(&LogLines::handle);
    }
    ~LogLines() { qInstallMessageHandler(m_previous); }
    LogLines(const LogLines &) = delete;
    LogLines &operator=(const LogLines &) = delete;
    QStringList lines() const { return kept(); }

private:
    static QStringList &kept() {
        static QStringList lines;
        return lines;
    }
    static void handle(QtMsgType type, const QMessageLogContext &, const QString &text) {
        if (type == QtWarningMsg) kept().append(text);
    }
    QtMessageHandler m_previous = nullptr;
};

// Takes only text that holds a complete JSON-like object, as a decoder of the data would.
void acceptWhole(const QByteArray &text) {
    if (!text.startsWith('{') || !text.endsWith('}')) throw std::runtime_error("incompleto");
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
    EXPECT_EQ(store.readBlocking(acceptWhole), std::nullopt);
    EXPECT_FALSE(QDir(folder).exists());
}

TEST_F(LocalStoreTest, WriteReplacesTheFileAndLeavesNoTemporaryFile) {
    store.writeBlocking("primeiro");
    EXPECT_EQ(failureOf([&] { store.writeBlocking(QStringLiteral("São Paulo ✓").toUtf8()); }), "");
    EXPECT_EQ(store.readBlocking(), QStringLiteral("São Paulo ✓").toUtf8());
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

// The former product's file stands in for a new installation only: it is copied at every read
// until this run has found a file of its own at the path or written one (a copy that could not
// be written is tried again, and the read gives the former text meanwhile), and never after,
// whichever copy of the store reads next.
TEST_F(LocalStoreTest, TheFormerProductsFileIsCopiedUntilThisRunHasAFileOfItsOwn) {
    const QString former = root.path() + QStringLiteral("/Varnholt/app/quorvel_data.json");
    const QByteArray formerText = R"({"former":1})";
    const struct {
        const char *name;
        // What this run does first; the read that follows is its first while the gate is open.
        std::function<void(LocalStore &)> first;
        QByteArray read; // empty: nothing read, and no file at the path
    } cases[] = {
        {"the gate not open at the first read",
         [&](LocalStore &s) {
             s.setWriteGate([] { return LocalStore::GateAnswer::notNow; });
             EXPECT_EQ(s.readBlocking(acceptWhole), formerText);
             EXPECT_FALSE(QFile::exists(s.filePath()));
             s.setWriteGate([] { return LocalStore::GateAnswer::open; });
         },
         formerText},
        {"a full disk at the first read",
         [&](LocalStore &s) {
             s.setRenameFunction([](const QString &, const QString &, LocalStore::Placement) {
                 throw LocalStoreError("disco cheio");
             });
             EXPECT_EQ(s.readBlocking(acceptWhole), formerText);
             s.setRenameFunction({});
         },
         formerText},
        {"this run read its own file, which went",
         [&](LocalStore &s) {
             put(s.filePath(), R"({"mine":1})");
             EXPECT_EQ(s.readBlocking(), QByteArray(R"({"mine":1})"));
             ASSERT_TRUE(QFile::remove(s.filePath()));
         },
         ""},
        {"this run wrote its file, which went",
         [&](LocalStore &s) {
             s.writeBlocking(R"({"mine":2})");
             ASSERT_TRUE(QFile::remove(s.filePath()));
         },
         ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QDir(root.path()).removeRecursively();
        QDir().mkpath(folder);
        put(former, formerText);
        // A store of its own: a run of its own.
        LocalStore run{folder, store.fileName()};
        c.first(run);
        const LocalStore copy = run;
        EXPECT_EQ(copy.readBlocking(acceptWhole).value_or(""), c.read);
        EXPECT_EQ(run.readBlocking(acceptWhole).value_or(""), c.read);
        EXPECT_EQ(contentOf(run.filePath()), c.read.isEmpty() ? "<missing>" : c.read);
        EXPECT_EQ(contentOf(former), formerText);
        EXPECT_EQ(entries(), c.read.isEmpty() ? QStringList() : QStringList{store.fileName()});
    }
}

// A write-back meant for an empty path never lands over a file that appeared there first; it
// leaves no temporary file either. The identity it hands back is the file's at the path.
TEST_F(LocalStoreTest, AWriteWhereNothingIsLeavesAFileThatAppeared) {
    const FileIdentity written =
        store.writeBlocking("primeiro", LocalStore::Placement::whereNothingIs);
    EXPECT_EQ(contentOf(store.filePath()), QByteArray("primeiro"));
    EXPECT_EQ(store.identityOnDisk(), written);

    EXPECT_THROW(store.writeBlocking("segundo", LocalStore::Placement::whereNothingIs),
                 LocalStoreFileAppearedError);
    EXPECT_EQ(contentOf(store.filePath()), QByteArray("primeiro"));
    EXPECT_EQ(entries(), (QStringList{"quorvel_data.json"}));

    // A restored copy of the same bytes, which keeps its older times, is another file.
    ASSERT_TRUE(QFile::remove(store.filePath()));
    EXPECT_EQ(store.identityOnDisk(), std::nullopt);
    put(store.filePath(), "primeiro");
    QFile restored(store.filePath());
    ASSERT_TRUE(restored.open(QIODevice::ReadWrite));
    ASSERT_TRUE(restored.setFileTime(QDateTime::currentDateTime().addSecs(-3600),
                                     QFileDevice::FileModificationTime));
    restored.close();
    EXPECT_NE(store.identityOnDisk(), written);
}

TEST_F(LocalStoreTest, TextThatIsNotUtf8ReadsAsNothing) {
    put(store.filePath(), QByteArray("{\"a\":\"\xff\xfe\"}"));
    EXPECT_EQ(store.readBlocking(), std::nullopt);
}

// Only a path that names nothing is a missing file; one that names something unreadable holds
// data and says so, whether it is read with `accept` or without. A write that keeps others'
// files names what stands there, not a copy of it that could not be kept.
TEST_F(LocalStoreTest, AFileThatIsThereButCannotBeReadIsNotTakenForAMissingOne) {
    const QString path = store.filePath();
    const QString link = QStringLiteral("um atalho para um lugar que não existe ocupa o lugar de ");
    const struct {
        const char *name;
        std::function<void()> make;
        QString obstacle;
    } cases[] = {
        {"a folder in its place", [&] { QDir().mkpath(path + QStringLiteral("/dentro")); },
         QStringLiteral("uma pasta ocupa o lugar de ") + path},
        {"a link that leads to itself", [&] { QFile::link(path, path); }, link + path},
        {"a link to a disk that is not there",
         [&] { QFile::link(QStringLiteral("/nao-montado/dados.json"), path); }, link + path},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QDir(folder).removeRecursively();
        QDir().mkpath(folder);
        put(path + QStringLiteral(".1700000000000000.tmp"), "{\"sibling\":1}");
        EXPECT_EQ(store.obstacle(), std::nullopt);
        c.make();
        EXPECT_EQ(store.obstacle(), c.obstacle);
        const QStringList before = entries();
        for (const LocalStore::Accept &accept :
             {LocalStore::Accept(), LocalStore::Accept(acceptWhole)}) {
            try {
                store.readBlocking(accept);
                ADD_FAILURE() << "read as if there were no file";
            } catch (const LocalStoreUnreadableError &e) {
                EXPECT_NE(std::string(e.what()).find(path.toStdString()), std::string::npos)
                    << e.what();
            }
        }
        EXPECT_EQ(failureOf([&] {
                      store.writeBlocking(R"({"novo":1})", LocalStore::Placement::keepingOthers);
                  }),
                  (c.obstacle + QStringLiteral("; o que está lá fica como está e nada foi gravado"))
                      .toStdString());
        // Nothing is moved, copied or deleted: the sibling is not taken in the file's place.
        EXPECT_EQ(entries(), before);
    }

    // A file where the folder belongs leaves no file to read: that is a missing one.
    QDir(root.path()).removeRecursively();
    put(root.path() + QStringLiteral("/Tessaly/app"), "not a folder");
    EXPECT_EQ(store.readBlocking(acceptWhole), std::nullopt);
    EXPECT_EQ(store.obstacle(), QStringLiteral("um arquivo ocupa o lugar da pasta ") + folder);
}

// The rename step of every write goes through the hook, whatever the write's placement: one
// that fails leaves the path as it was and no temporary file.
TEST_F(LocalStoreTest, AFailedRenameKeepsTheOldFileAndRemovesTheTemporaryFile) {
    using Placement = LocalStore::Placement;
    const struct {
        const char *name;
        Placement placement;
        bool fileThere;
        Placement moved;
    } cases[] = {
        {"replacing", Placement::replacing, true, Placement::replacing},
        {"where nothing is", Placement::whereNothingIs, false, Placement::whereNothingIs},
        {"over this run's file", Placement::keepingOthers, true, Placement::replacing},
        {"keeping others, where nothing is", Placement::keepingOthers, false,
         Placement::whereNothingIs},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QDir(folder).removeRecursively();
        if (c.fileThere) store.writeBlocking("old content");
        LocalStore failing = store;
        QString renamedFrom;
        std::optional<Placement> moved;
        failing.setRenameFunction([&](const QString &from, const QString &, Placement placement) {
            renamedFrom = from;
            moved = placement;
            throw LocalStoreError("rename falhou");
        });
        EXPECT_EQ(failureOf([&] { failing.writeBlocking("new content", c.placement); }),
                  "rename falhou");
        EXPECT_EQ(moved, c.moved);
        EXPECT_TRUE(renamedFrom.startsWith(store.filePath() + u'.'));
        EXPECT_TRUE(renamedFrom.endsWith(QStringLiteral(".tmp")));
        EXPECT_EQ(contentOf(store.filePath()), c.fileThere ? "old content" : "<missing>");
        EXPECT_EQ(entries(), c.fileThere ? QStringList{"quorvel_data.json"} : QStringList());
    }
}

// After its rename a write looks at the path again, for file systems that settle a file's times
// only once it is closed: it takes what it sees there for the file it wrote only where that
// explains it, the same file and size with times moved forward holding the bytes it wrote.
// Other bytes written into that same file meanwhile are another writer's: the next write
// keeping others keeps a copy of them.
TEST_F(LocalStoreTest, AFileChangedRightAfterTheRenameIsTakenForTheWriteOnlyWithItsBytes) {
    using Placement = LocalStore::Placement;
    const QByteArray mine = R"({"meu":1})";
    const struct {
        const char *name;
        QByteArray there; // written into the file after the rename, its times then moved on
        bool taken;
    } cases[] = {
        {"the bytes written", mine, true},
        {"other bytes of the same size", R"({"seu":1})", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QDir(root.path()).removeRecursively();
        LocalStore run{folder, store.fileName()};
        run.setRenameFunction([&](const QString &from, const QString &to, Placement move) {
            LocalStore::moveIntoPlace(from, to, move);
            put(to, c.there);
            const struct timespec later { std::time(nullptr) + 60, 0 };
            const struct timespec times[2] = {later, later};
            EXPECT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(to).constData(), times, 0), 0);
        });
        const FileIdentity written = run.writeBlocking(mine);
        EXPECT_EQ(contentOf(run.filePath()), c.there);
        EXPECT_EQ(run.identityOnDisk() == written, c.taken);
        run.setRenameFunction({});
        run.writeBlocking(R"({"novo":1})", Placement::keepingOthers);
        EXPECT_EQ(run.replacedCopies().size(), c.taken ? 0 : 1);
    }
}

// A write keepingOthers replaces only the file this run last read or wrote. Any other file at
// the path (one put there while this run had its own, one this run never read, one that appears
// where nothing was as the write lands) is kept first in a dated copy of its own, which the
// log names.
TEST_F(LocalStoreTest, AWriteKeepingOthersKeepsACopyOfAFileThisRunDidNotWriteOrRead) {
    using Placement = LocalStore::Placement;
    const QByteArray theirs = R"({"restaurado":true})";
    const struct {
        const char *name;
        std::function<void(LocalStore &)> before;
        bool kept;
    } cases[] = {
        {"nothing there", [](LocalStore &) {}, false},
        {"this run's file", [](LocalStore &s) { s.writeBlocking(R"({"meu":1})"); }, false},
        {"a file this run read",
         [&](LocalStore &s) {
             put(s.filePath(), theirs);
             EXPECT_EQ(s.readBlocking(), theirs);
         },
         false},
        {"another file in place of this run's",
         [&](LocalStore &s) {
             s.writeBlocking(R"({"meu":1})");
             put(s.filePath() + QStringLiteral(".restaurar"), theirs);
             ASSERT_TRUE(::rename(QFile::encodeName(s.filePath() + ".restaurar").constData(),
                                  QFile::encodeName(s.filePath()).constData()) == 0);
         },
         true},
        {"this run's file changed where it stands",
         [&](LocalStore &s) {
             s.writeBlocking(R"({"meu":1})");
             put(s.filePath(), theirs);
         },
         true},
        {"a file this run never read", [&](LocalStore &s) { put(s.filePath(), theirs); }, true},
        {"a file that appears where nothing was",
         [&](LocalStore &s) {
             s.setRenameFunction([&](const QString &from, const QString &to, Placement move) {
                 if (move == Placement::whereNothingIs) put(to, theirs);
                 LocalStore::moveIntoPlace(from, to, move);
             });
         },
         true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QDir(root.path()).removeRecursively();
        QDir().mkpath(folder);
        LocalStore run{folder, store.fileName()};
        c.before(run);
        LogLines log;
        const FileIdentity written = run.writeBlocking(R"({"novo":1})", Placement::keepingOthers);
        EXPECT_EQ(contentOf(run.filePath()), QByteArray(R"({"novo":1})"));
        EXPECT_EQ(run.identityOnDisk(), written);
        const QStringList copies = run.replacedCopies();
        EXPECT_EQ(copies.size(), c.kept ? 1 : 0);
        if (copies.size() == 1) {
            EXPECT_EQ(contentOf(copies.first()), theirs);
            EXPECT_TRUE(QRegularExpression(QRegularExpression::escape(run.filePath()) +
                                           QStringLiteral("\\.\\d{8}-\\d{6}-\\d{6}\\.replaced"))
                            .match(copies.first())
                            .hasMatch())
                << copies.first().toStdString();
            EXPECT_EQ(log.lines(),
                      QStringList{QStringLiteral("AVISO: o arquivo em ") + run.filePath() +
                                  QStringLiteral(" não era o que este Tessaly gravou ou leu por "
                                                 "último; uma cópia dele foi guardada em ") +
                                  copies.first() +
                                  QStringLiteral(" antes de ele ser substituído")});
        } else {
            EXPECT_EQ(log.lines(), QStringList());
        }
        EXPECT_TRUE(run.temporarySiblings().isEmpty());
        EXPECT_TRUE(run.corruptCopies().isEmpty());
    }
}

// Another writer's file whose copy does not fit on the disk, though the new file does: it is
// not replaced and the write fails; once there is room, the copy comes first.
TEST_F(LocalStoreTest, AFileWhoseCopyCannotBeKeptIsNotReplaced) {
    RUN_IN_OWN_MOUNT_NAMESPACE();
    test::FullFolder full(folder);
    ASSERT_TRUE(full.mounted());
    store.writeBlocking(R"({"meu":1})");
    const QByteArray theirs = "{\"restaurado\":\"" + QByteArray(300 * 1024, 'x') + "\"}";
    put(store.filePath(), theirs);
    const QString room = folder + QStringLiteral("/reserva");
    put(room, QByteArray(64 * 1024, 'r'));
    full.fill();
    ASSERT_TRUE(QFile::remove(room));

    const std::string failure = failureOf(
        [&] { store.writeBlocking(R"({"novo":1})", LocalStore::Placement::keepingOthers); });
    EXPECT_NE(failure.find("não foi possível guardar uma cópia dele; ele fica como está"),
              std::string::npos)
        << failure;
    EXPECT_EQ(contentOf(store.filePath()), theirs);
    EXPECT_TRUE(store.replacedCopies().isEmpty());
    EXPECT_TRUE(store.temporarySiblings().isEmpty());

    full.free();
    store.writeBlocking(R"({"novo":1})", LocalStore::Placement::keepingOthers);
    EXPECT_EQ(contentOf(store.filePath()), QByteArray(R"({"novo":1})"));
    ASSERT_EQ(store.replacedCopies().size(), 1);
    EXPECT_EQ(contentOf(store.replacedCopies().first()), theirs);
}

TEST_F(LocalStoreTest, AFolderThatCannotBeWrittenFailsTheWriteAndIsReportedByIt) {
    // A file standing where the folder should be blocks every write, even for root.
    put(root.path() + "/Tessaly/app", "not a folder");
    EXPECT_THROW(store.writeBlocking("x"), LocalStoreError);
    // The system's reason is named, not a generic one.
    EXPECT_NE(failureOf([&] { store.writeBlocking("x"); }).find("Not a directory"),
              std::string::npos);
    store.backupCorruptBlocking("ignored"); // silent
    EXPECT_EQ(contentOf(root.path() + "/Tessaly/app"), QByteArray("not a folder"));
    EXPECT_EQ(store.readBlocking(), std::nullopt);
}

TEST_F(LocalStoreTest, EachDamageKeepsACopyOfItsOwn) {
    const QString first = store.backupCorruptBlocking("first");
    const QString second = store.backupCorruptBlocking("second");
    EXPECT_EQ(store.backupCorruptBlocking("second"), second) << "the same damage is kept once";
    EXPECT_EQ(store.corruptCopies(), (QStringList{first, second}));
    EXPECT_EQ(contentOf(first), QByteArray("first"));
    EXPECT_EQ(contentOf(second), QByteArray("second"));
    // The file path, a dot, the UTC time to the microsecond and ".corrupt".
    EXPECT_TRUE(QRegularExpression(QRegularExpression::escape(store.filePath()) +
                                   QStringLiteral("\\.\\d{8}-\\d{6}-\\d{6}(_\\d+)?\\.corrupt"))
                    .match(first)
                    .hasMatch())
        << first.toStdString();
    EXPECT_EQ(store.readBlocking(), std::nullopt); // a corrupt copy is never read back
}

// Two writers that keep a copy at the same microsecond: the name is taken by the time the
// second opens it. The clock is held still so that the second's name is the first's.
TEST_F(LocalStoreTest, ACopyWhoseNameIsTakenMovesOnAndLeavesTheOtherWritersCopy) {
    store.setClock([] { return qint64(1765000000123456); });
    LocalStore other = store;
    const QString theirs = other.backupCorruptBlocking("theirs");
    ASSERT_FALSE(theirs.isEmpty());

    const QString mine = store.backupCorruptBlocking("mine");
    ASSERT_FALSE(mine.isEmpty());
    EXPECT_NE(mine, theirs);
    EXPECT_EQ(mine, theirs.chopped(8) + QStringLiteral("_1.corrupt"));
    EXPECT_EQ(contentOf(theirs), QByteArray("theirs"));
    EXPECT_EQ(contentOf(mine), QByteArray("mine"));
}

TEST_F(LocalStoreTest, TheMissingFileFallsBackToTheNewestSiblingThatTheCallerAccepts) {
    const QString path = store.filePath();
    struct Case {
        const char *name;
        QList<QPair<QByteArray, QByteArray>> siblings; // time part of the name, content
        QByteArray expected;                           // empty: nothing read
        QStringList keptAsCorrupt;
    };
    const Case cases[] = {
        {"partial newest, complete older",
         {{"1700000000000001", "{\"a\":1}"}, {"1700000000000002", "{\"a\":2,\"b\""}},
         "{\"a\":1}",
         {"1700000000000002"}},
        {"empty and unreadable newer ones",
         {{"1700000000000001", "{\"a\":1}"},
          {"1700000000000002", "\xff\xfe{}"},
          {"1700000000000003", ""}},
         "{\"a\":1}",
         {"1700000000000002", "1700000000000003"}},
        {"every sibling partial", {{"1700000000000001", "{\"a\""}}, "", {"1700000000000001"}},
        {"newest complete",
         {{"1700000000000001", "{}"}, {"1700000000000002", "{\"b\":2}"}},
         "{\"b\":2}",
         {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QDir(folder).removeRecursively();
        for (const auto &[time, content] : c.siblings) put(path + '.' + time + ".tmp", content);

        const auto read = store.readBlocking(acceptWhole);
        EXPECT_EQ(read.value_or(QByteArray()), c.expected);
        QStringList corrupt;
        for (const QString &name : entries())
            if (name.endsWith(".tmp.corrupt")) corrupt.append(name.section('.', 2, 2));
        EXPECT_EQ(corrupt, c.keptAsCorrupt);
        // Damaged siblings are kept, never deleted, and never tried again.
        for (const QString &time : c.keptAsCorrupt)
            EXPECT_FALSE(QFile::exists(path + '.' + time + ".tmp"));
    }
}

TEST_F(LocalStoreTest, StaleTemporarySiblingsGoAfterASaveAndAfterReadingTheFileItself) {
    const QString path = store.filePath();
    const auto seed = [&] {
        put(path + ".1700000000000001.tmp", "{\"a\":1}");
        put(path + ".1700000000000002.tmp", "{\"a\"");
        put(path + ".corrupt", "kept");
        put(path + ".1700000000000003.bak", "not ours");
    };
    const QStringList survivors{"quorvel_data.json", "quorvel_data.json.1700000000000003.bak",
                                "quorvel_data.json.corrupt"};

    seed();
    store.writeBlocking("{}");
    EXPECT_EQ(entries(), survivors);

    seed();
    EXPECT_EQ(store.readBlocking(acceptWhole), QByteArray("{}"));
    EXPECT_EQ(entries(), survivors);

    // A file that the caller refuses goes to the corrupt copy; the siblings stay for later.
    seed();
    put(path, "{\"cut");
    EXPECT_THROW(store.readBlocking(acceptWhole), std::runtime_error);
    ASSERT_EQ(store.corruptCopies().size(), 1);
    EXPECT_EQ(contentOf(store.corruptCopies().last()), QByteArray("{\"cut"));
    EXPECT_EQ(store.temporarySiblings().size(), 2);
}

// Every change the store makes in its folder goes through the gate: with one that refuses, the
// folder stays as it was whatever is read or tried, and damaged text that could not be kept
// aside is handed back to the caller, since nothing may then be written over it.
TEST_F(LocalStoreTest, AGateThatRefusesLeavesTheFolderAsItWas) {
    const QString path = store.filePath();
    const QString former = root.path() + QStringLiteral("/Varnholt/app/quorvel_data.json");
    const auto everything = [&] {
        QStringList files;
        for (const QString &name : entries())
            files << name + u'=' + contentOf(folder + u'/' + name);
        return files;
    };
    const struct {
        const char *name;
        std::function<void()> seed;
        QByteArray uncopied;
        QByteArray read; // empty: nothing read
    } cases[] = {
        {"a damaged file and a stale sibling",
         [&] {
             put(path, "{\"cut");
             put(path + ".1700000000000001.tmp", "{\"a\":1}");
         },
         "{\"cut", ""},
        {"bytes that are not UTF-8", [&] { put(path, "{\"a\":\"\xff\"}"); }, "{\"a\":\"\xff\"}",
         ""},
        // The former product's text is read where it stands, since it cannot be copied.
        {"no file, a damaged sibling and the former product's file",
         [&] {
             QDir().mkpath(folder);
             put(path + ".1700000000000001.tmp", "{\"a\"");
             put(former, "{\"former\":1}");
         },
         "", "{\"former\":1}"},
    };
    // A folder not held yet may take a later try; one another process took never will, and
    // the failed write says which, for the words the coach reads.
    const struct {
        LocalStore::GateAnswer answer;
        SaveFailure cause;
    } refusals[] = {{LocalStore::GateAnswer::notNow, SaveFailure::disk},
                    {LocalStore::GateAnswer::takenForGood, SaveFailure::folderTaken}};
    for (const auto &refusal : refusals) {
        store.setWriteGate([answer = refusal.answer] { return answer; });
        EXPECT_EQ(store.failureCause(), refusal.cause);
        for (const auto &c : cases) {
            SCOPED_TRACE(c.name);
            QDir(root.path()).removeRecursively();
            c.seed();
            const QStringList before = everything();
            // A run of its own: its first read.
            LocalStore run{folder, store.fileName()};
            run.setWriteGate(store.writeGate());

            QByteArray uncopied;
            try {
                EXPECT_EQ(run.readBlocking(acceptWhole, &uncopied).value_or(""), c.read);
            } catch (const std::runtime_error &) {}
            EXPECT_EQ(uncopied, c.uncopied);
            try {
                run.writeBlocking("{}");
                ADD_FAILURE() << "the write went through";
            } catch (const LocalStoreError &e) {
                EXPECT_EQ(e.cause(), refusal.cause);
            }
            EXPECT_EQ(run.backupCorruptBlocking("copy"), QString());
            if (QFile::exists(path)) {
                EXPECT_FALSE(run.removeBlocking());
            }
            EXPECT_EQ(everything(), before);
        }
    }
}

// With a gate, a write makes only the last level of its folder: a data folder that went away
// is made again by whoever takes its lock, not by a write that finds it missing.
TEST_F(LocalStoreTest, WithAGateAWriteDoesNotMakeAMissingParentFolder) {
    store.setWriteGate([] { return LocalStore::GateAnswer::open; });
    EXPECT_THROW(store.writeBlocking("{}"), LocalStoreError);
    EXPECT_FALSE(QDir(root.path() + QStringLiteral("/Tessaly")).exists());
    QDir().mkpath(root.path() + QStringLiteral("/Tessaly"));
    store.writeBlocking("{}");
    EXPECT_EQ(contentOf(store.filePath()), QByteArray("{}"));
}
