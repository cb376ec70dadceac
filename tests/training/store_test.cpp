// The training file on its own: expiry, owners, unreadable files, drafts and the merge.
#include "support/folder_events.h"
#include "support/log_capture.h"
#include "support/older_copy.h"
#include "support/scripted_server.h"
#include "training_fixture.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

namespace tessaly::test {
namespace {

class TrainingLocalFile : public ::testing::Test {
protected:
    // No server answers here: every fetch fails as a network failure.
    TrainingLocalFile() : ctx(QStringLiteral("http://127.0.0.1:9")) {
        store().setClock([this] { return now; });
    }
    TrainingStore &store() { return ctx.context->training(); }
    Json file() {
        const auto bytes = store().fileStore().readBlocking();
        return bytes ? Json::parse(bytes->toStdString(), nullptr, false) : Json(nullptr);
    }
    Json entry(qint64 id, bool pending, const QDateTime &savedAt,
               std::optional<QString> owner = std::nullopt) {
        Json e =
            store().newEntry(trainingSession(id, 1), {trainingMeasure(id * 10, id, 1, 5)}, owner);
        e["pending"] = pending;
        e["savedAt"] = toStd(TrainingStore::isoNow(savedAt));
        return e;
    }

    QDateTime now = QDateTime(QDate(2024, 6, 10), QTime(12, 0));
    TestContext ctx;
};

TEST_F(TrainingLocalFile, OnlySentEntriesExpire) {
    const QDateTime dayAgo = now.addSecs(-24 * 3600);
    Json raw{{"sessions", Json::array({entry(1, false, dayAgo.addSecs(-1)), entry(2, false, dayAgo),
                                       entry(3, true, now.addDays(-3)), entry(4, false, now)})},
             {"other", 1}};
    Json noStamp = entry(5, false, now);
    noStamp.erase("savedAt");
    raw["sessions"].push_back(noStamp);
    store().fileStore().writeBlocking(QByteArray::fromStdString(raw.dump()));

    const TrainingLocal before = runTask(store().localAll(std::nullopt));
    QList<qint64> ids;
    for (const auto &s : before.sessions) ids << s.id;
    EXPECT_EQ(ids, (QList<qint64>{2, 3, 4, 5}));
    EXPECT_EQ(before.pendingIds, QSet<qint64>{3});

    EXPECT_EQ(runTask(store().podarExpiradas()), 1);
    const Json after = file();
    ASSERT_EQ(after["sessions"].size(), 4u);
    EXPECT_EQ(after["sessions"][1]["session"]["id"], 3) << "waiting for days, still kept";
    EXPECT_EQ(after["sessions"][3]["savedAt"], toStd(TrainingStore::isoNow(now)));
    EXPECT_EQ(after["other"], 1);

    now = now.addSecs(24 * 3600 + 1);
    EXPECT_EQ(runTask(store().podarExpiradas()), 3);
    ASSERT_EQ(file()["sessions"].size(), 1u);
    EXPECT_EQ(file()["sessions"][0]["session"]["id"], 3);
}

TEST_F(TrainingLocalFile, UnreadableFileIsKeptAsideBeforeTheNextSave) {
    const struct {
        const char *what;
        QByteArray bytes;
    } cases[] = {
        {"not JSON", QByteArray("{\"sessions\": [ {\"pending\": tr")},
        {"a list", QByteArray("[1, 2]")},
        {"sessions of the wrong kind", QByteArray(R"({"sessions": {"a": 1}})")},
        {"not UTF-8", QByteArray("{\"sessions\": [\"\xff\xfe\"]}")},
        {"nested 200,000 deep",
         "{\"sessions\": [" + QByteArray(200000, '[') + QByteArray(200000, ']') + "]}"},
    };
    QStringList seen;
    // The sessions saved before each damage wait to be sent: they come back from memory into
    // the file that replaces the damaged one.
    QList<qint64> waiting;
    for (const auto &c : cases) {
        store().fileStore().writeBlocking(c.bytes);
        QList<qint64> read;
        for (const auto &session : runTask(store().localAll(std::nullopt)).sessions)
            read << session.id;
        EXPECT_EQ(read, waiting) << c.what;
        waiting << waiting.size() + 1;
        runTask(
            store().appendSaved(Json::array({entry(waiting.last(), true, now)}), Json::object()));
        const QStringList copies = store().fileStore().corruptCopies();
        ASSERT_EQ(copies.size(), seen.size() + 1)
            << c.what << ": one copy, read twice, and none replaced";
        EXPECT_EQ(copies.mid(0, seen.size()), seen) << c.what;
        QFile copy(copies.last());
        ASSERT_TRUE(copy.open(QIODevice::ReadOnly)) << c.what;
        EXPECT_EQ(copy.readAll(), c.bytes) << c.what;
        EXPECT_EQ(file()["sessions"].size(), size_t(waiting.size())) << c.what;
        seen = copies;
    }
}

TEST_F(TrainingLocalFile, OwnersAndDrafts) {
    const QString me = QStringLiteral("eu@exemplo.com");
    runTask(store().appendSaved(
        Json::array({entry(1, true, now, me), entry(2, true, now, QStringLiteral("outro@x.com")),
                     entry(3, true, now)}),
        Json{{"values", Json{{"a", "1"}}}}));
    QList<qint64> mine;
    for (const auto &s : runTask(store().localAll(me)).sessions) mine << s.id;
    EXPECT_EQ(mine, (QList<qint64>{1, 3}));
    EXPECT_EQ(runTask(store().localAll(std::nullopt)).sessions.size(), 3);
    EXPECT_EQ(runTask(store().pendingCount(me)), 2);

    EXPECT_EQ(runTask(store().readDraft()), (Json{{"values", Json{{"a", "1"}}}}));
    QFile::remove(store().draftStore().filePath());
    EXPECT_EQ(runTask(store().readDraft()), (Json{{"values", Json{{"a", "1"}}}}))
        << "the training file's copy stands in for a missing draft file";
    store().fileStore().writeBlocking(R"({"draft": [1]})");
    EXPECT_EQ(runTask(store().readDraft()), Json::object());

    // Drafts written one after another: the last one is what stays.
    std::vector<QCoro::Task<void>> writes;
    for (int i = 0; i < 5; ++i) writes.push_back(store().writeDraft(Json{{"n", i}}));
    for (auto &w : writes) runTask(std::move(w));
    EXPECT_EQ(runTask(store().readDraft()), (Json{{"n", 4}}));
}

TEST_F(TrainingLocalFile, MergeWithTheServer) {
    const TrainingSession serverCopy = trainingSession(1, 7, QDate(2024, 1, 1));
    TrainingSession pendingCopy = serverCopy;
    pendingCopy.note = QStringLiteral("local");
    TrainingFetchResult server;
    server.sessions = {serverCopy, trainingSession(2, 7, QDate(2024, 3, 1))};
    server.measures = {trainingMeasure(10, 1, 1, 50), trainingMeasure(20, 2, 1, 60)};
    TrainingLocal local;
    local.sessions = {pendingCopy, trainingSession(3, 7, QDate(2024, 2, 1)),
                      trainingSession(4, 8, QDate(2024, 5, 1))};
    local.pendingIds = {1};
    local.measures = {trainingMeasure(10, 1, 1, 55), trainingMeasure(11, 1, 2, 40),
                      trainingMeasure(30, 3, 1, 70), trainingMeasure(40, 4, 1, 80)};

    const TrainingData online = TrainingStore::merge(local, 7, server, std::nullopt);
    QList<qint64> sessions, measures;
    for (const auto &s : online.sessions) sessions << s.id;
    for (const auto &m : online.measures) measures << m.id;
    EXPECT_EQ(sessions, (QList<qint64>{2, 3, 1})) << "newest first; the other team left out";
    EXPECT_EQ(online.sessions[2].note, QStringLiteral("local"));
    EXPECT_EQ(measures, (QList<qint64>{10, 20, 11}))
        << "a sent session's measures come from the server";
    EXPECT_EQ(online.measures[0].value, 55);

    const TrainingData offline =
        TrainingStore::merge(local, 7, std::nullopt, TrainingLoadFailure::rede);
    measures.clear();
    for (const auto &m : offline.measures) measures << m.id;
    EXPECT_EQ(measures, (QList<qint64>{10, 11, 30}));
    EXPECT_EQ(offline.failure, TrainingLoadFailure::rede);

    const TrainingData noToken = runTask(store().all(std::nullopt, 7));
    EXPECT_EQ(noToken.failure, TrainingLoadFailure::sessao);
}

// The training file removed while a session waits, and a restore putting an older file back in
// the moment the quit's write-back lands: that file stays, with what it holds, and gets the
// waiting session back instead of being replaced by the remembered text.
TEST_F(TrainingLocalFile, AFileThatAppearsBeforeTheWriteBackLandsGetsTheWaitingSessionBack) {
    runTask(store().appendSaved(Json::array({entry(5, true, now)}), Json::object()));
    LocalStore &fileStore = store().fileStore();
    const QString path = fileStore.filePath();
    ASSERT_TRUE(QFile::remove(path));
    ASSERT_FALSE(store().isFileOnDisk());

    // The gate is asked right before the rename, with the complete temporary file beside.
    Json restored = Json::object();
    restored["sessions"] = Json::array({entry(7, false, now)});
    restored["other"] = 1;
    int restores = 0;
    fileStore.setWriteGate([&] {
        if (restores == 0 && !QFile::exists(path) && !fileStore.temporarySiblings().isEmpty()) {
            ++restores;
            QFile back(path);
            EXPECT_TRUE(back.open(QIODevice::WriteOnly));
            back.write(QByteArray::fromStdString(restored.dump()));
        }
        return LocalStore::GateAnswer::open;
    });
    EXPECT_TRUE(store().flushFileBlocking());
    EXPECT_EQ(restores, 1);
    const Json after = file();
    QList<qint64> ids;
    for (const Json &e : after["sessions"]) ids << e["session"]["id"].get<qint64>();
    EXPECT_EQ(ids, (QList<qint64>{7, 5}));
    EXPECT_EQ(after["sessions"][1]["pending"], true);
    EXPECT_EQ(after["other"], 1);
    EXPECT_TRUE(store().isFileOnDisk());
}

// Something that cannot be read turning up where the quit's write-back was to put the file back
// (a link to nowhere, here) is left as it is, and the session it would have hidden still waits;
// once it has gone, the write-back puts the file back.
TEST_F(TrainingLocalFile, SomethingUnreadableThatAppearsBeforeTheWriteBackLandsIsLeftAsItIs) {
    runTask(store().appendSaved(Json::array({entry(6, true, now)}), Json::object()));
    LocalStore &fileStore = store().fileStore();
    const QString path = fileStore.filePath();
    const QString nowhere = path + QStringLiteral(".sumiu");
    ASSERT_TRUE(QFile::remove(path));
    bool appeared = false;
    fileStore.setWriteGate([&] {
        if (!appeared && !fileStore.temporarySiblings().isEmpty()) {
            appeared = true;
            EXPECT_TRUE(QFile::link(nowhere, path));
        }
        return LocalStore::GateAnswer::open;
    });
    EXPECT_FALSE(store().flushFileBlocking());
    EXPECT_TRUE(appeared);
    EXPECT_TRUE(QFileInfo(path).isSymLink()) << "the link is still there";
    EXPECT_EQ(store().fileObstacle(),
              QStringLiteral("um atalho para um lugar que não existe ocupa o lugar de ") + path);
    EXPECT_EQ(runTask(store().pendingCount(std::nullopt)), 1);

    ASSERT_TRUE(QFile::remove(path));
    EXPECT_TRUE(store().flushFileBlocking());
    const Json after = file();
    ASSERT_EQ(after.value("sessions", Json::array()).size(), 1u);
    EXPECT_EQ(after["sessions"][0]["session"]["id"], 6);
    EXPECT_EQ(after["sessions"][0]["pending"], true);
}

// Whether the file is on disk is told by its identity: a file unchanged since a step read or
// wrote it is not opened again however often the quit asks, and one put in its place (an older
// copy with its times) is read once.
TEST_F(TrainingLocalFile, AskingWhetherTheFileIsOnDiskReadsItOnlyWhenItChanged) {
    runTask(store().appendSaved(Json::array(), Json::object()));
    const QString path = store().fileStore().filePath();
    QTemporaryDir backups;
    const QString older = backups.filePath(QStringLiteral("antes.json"));
    const auto copyKeepingTimes = [](const QString &from, const QString &to) {
        return QProcess::execute(QStringLiteral("cp"), {QStringLiteral("-p"), from, to}) == 0;
    };
    ASSERT_TRUE(copyKeepingTimes(path, older));
    runTask(store().appendSaved(Json::array({entry(3, true, now)}), Json::object()));

    FolderEvents watch = FolderEvents::opens(store().fileStore().folder());
    const auto opens = [&] { return watch.count(QString::fromLatin1(TrainingStore::kFileName)); };
    for (int ask = 0; ask < 3; ++ask) EXPECT_TRUE(store().isFileOnDisk());
    EXPECT_EQ(opens(), 0);
    ASSERT_TRUE(copyKeepingTimes(older, path));
    const int putBack = opens();
    for (int ask = 0; ask < 3; ++ask) EXPECT_FALSE(store().isFileOnDisk());
    EXPECT_EQ(opens(), putBack + 1);
    EXPECT_TRUE(store().flushFileBlocking());
    EXPECT_EQ(file()["sessions"][0]["session"]["id"], 3);
}

// An entry whose session has no id that reads is marked by the first step that writes the file,
// and an older copy holding it unmarked is that same entry: it stays once, with its mark.
TEST_F(TrainingLocalFile, AnEntryWithoutAnIdIsKeptOnceWhenItsUnmarkedCopyComesBack) {
    Json noId = entry(1, true, now);
    noId["session"].erase("id");
    const QByteArray original =
        QByteArray::fromStdString(Json{{"sessions", Json::array({noId})}}.dump());
    store().fileStore().writeBlocking(original);
    runTask(store().appendSaved(Json::array({entry(2, true, now)}), Json::object()));
    ASSERT_TRUE(file()["sessions"][0].contains("unreadable"));

    store().fileStore().writeBlocking(original);
    EXPECT_EQ(runTask(store().pendingCount(std::nullopt)), 1);
    const Json after = file();
    ASSERT_EQ(after["sessions"].size(), 2u) << after.dump();
    Json unmarked = after["sessions"][0];
    EXPECT_TRUE(unmarked.contains("unreadable"));
    unmarked.erase("unreadable");
    EXPECT_EQ(unmarked, noId);
    EXPECT_EQ(after["sessions"][1]["session"]["id"], 2);
    EXPECT_TRUE(store().isFileOnDisk());
}

// A file put back under the running application, older or emptier than what this run saved,
// or the former product's file where the file went: the waiting sessions are still counted,
// the first step writes what this run saved back into the file as it was found, and nothing else
// of it is lost.
TEST_F(TrainingLocalFile, WaitingSessionsGoBackIntoAnOlderOrEmptierFile) {
    const struct {
        const char *name;
        // What is put at the path: the file as it was before the waiting session was saved, an
        // empty list, an empty file (a sync client's placeholder); or nothing, with a file of
        // the former product's name beside.
        enum { older, emptyList, emptyFile, former } putBack;
        QList<qint64> ids; // the file's sessions at the end, of `next` and `next + 1`
    } cases[] = {
        {"an older copy", decltype(cases[0].putBack)::older, {0, 1}},
        {"an empty list", decltype(cases[0].putBack)::emptyList, {0, 1}},
        {"an empty file", decltype(cases[0].putBack)::emptyFile, {0, 1}},
        {"the former product's file where it went", decltype(cases[0].putBack)::former, {0, 1}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case is a run of its own over a folder that names the product.
        TestContext run(QStringLiteral("http://127.0.0.1:9"));
        TrainingStore &st = run.context->training();
        st.setClock([this] { return now; });
        const QString path = st.fileStore().filePath();
        const QString formerPath =
            QString(path).replace(QStringLiteral("Tessaly"), QStringLiteral("Varnholt"));
        ASSERT_NE(formerPath, path) << "the folder names the product";
        const auto entryOf = [&](qint64 id, bool pending) {
            Json e = st.newEntry(trainingSession(id, 1), {trainingMeasure(id * 10, id, 1, 5)},
                                 std::nullopt);
            e["pending"] = pending;
            return e;
        };
        runTask(st.appendSaved(Json::array({entryOf(100, false)}), Json::object()));
        const QByteArray older = st.fileStore().readBlocking().value_or(QByteArray());
        runTask(st.appendSaved(Json::array({entryOf(101, true)}), Json::object()));

        ASSERT_TRUE(QFile::remove(path));
        const auto put = [](const QString &at, const QByteArray &bytes) {
            QDir().mkpath(QFileInfo(at).absolutePath());
            QFile f(at);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(bytes);
        };
        switch (c.putBack) {
        case decltype(c.putBack)::older:
            put(path, older);
            break;
        case decltype(c.putBack)::emptyList:
            put(path, R"({"sessions":[]})");
            break;
        case decltype(c.putBack)::emptyFile:
            put(path, QByteArray());
            break;
        case decltype(c.putBack)::former:
            put(formerPath, R"({"sessions":[],"former":1})");
            break;
        }
        EXPECT_FALSE(st.isFileOnDisk());

        EXPECT_EQ(runTask(st.pendingCount(std::nullopt)), 1);
        // A file put back gets them at once; one that went, from the quit.
        const bool wentForGood = c.putBack == decltype(c.putBack)::former;
        EXPECT_EQ(st.isFileOnDisk(), !wentForGood);
        EXPECT_EQ(QFile::exists(path), !wentForGood) << "the former file is not copied in";
        EXPECT_TRUE(st.flushFileBlocking());
        const auto bytes = st.fileStore().readBlocking();
        ASSERT_TRUE(bytes.has_value());
        const Json after = Json::parse(bytes->toStdString(), nullptr, false);
        QList<qint64> ids;
        for (const Json &e : after["sessions"]) ids << e["session"]["id"].get<qint64>() - 100;
        EXPECT_EQ(ids, c.ids);
        ASSERT_FALSE(after["sessions"].empty());
        EXPECT_EQ(after["sessions"].back()["pending"], true);
        EXPECT_FALSE(after.contains("former"));
        QDir(QString(run.dir.path()).replace(QStringLiteral("Tessaly"), QStringLiteral("Varnholt")))
            .removeRecursively();
    }
}

// Something that cannot be read turns up where the training file was (a folder, here): it is
// never written over, the session saved before is still counted, the quit says it is not on
// disk, and once the thing has gone the quit writes the session back.
TEST_F(TrainingLocalFile, AFileThatCannotBeReadInItsPlaceIsLeftAndTheSessionStillWaits) {
    runTask(store().appendSaved(Json::array({entry(8, true, now)}), Json::object()));
    const QString path = store().fileStore().filePath();
    ASSERT_TRUE(QFile::remove(path));
    ASSERT_TRUE(QDir().mkpath(path + QStringLiteral("/dentro")));

    EXPECT_EQ(runTask(store().pendingCount(std::nullopt)), 1);
    EXPECT_THROW(runTask(store().appendSaved(Json::array({entry(9, true, now)}), Json::object())),
                 LocalStoreError);
    EXPECT_FALSE(store().isFileOnDisk());
    EXPECT_FALSE(store().flushFileBlocking());
    EXPECT_EQ(QDir(path).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"dentro"});

    ASSERT_TRUE(QDir(path).removeRecursively());
    EXPECT_TRUE(store().flushFileBlocking());
    const Json after = file();
    QList<qint64> ids;
    for (const Json &e : after.value("sessions", Json::array()))
        ids << e["session"]["id"].get<qint64>();
    EXPECT_EQ(ids, QList<qint64>{8});
    EXPECT_EQ(runTask(store().pendingCount(std::nullopt)), 1);
}

// A step that drops nothing, stamps nothing and finds the file as the run has it writes
// nothing: the file at the path is the very one it was, byte for byte.
TEST_F(TrainingLocalFile, AStepThatChangesNothingLeavesTheFileAsItIs) {
    runTask(store().appendSaved(
        Json::array({entry(1, true, now.addSecs(-30 * 3600)),
                     entry(2, false, now.addSecs(-3600), QStringLiteral("a@b.com"))}),
        Json::object()));
    const QString path = store().fileStore().filePath();
    const struct {
        const char *name;
        std::function<void()> step;
    } steps[] = {
        {"an expiry pass with nothing expired",
         [&] { EXPECT_EQ(runTask(store().podarExpiradas()), 0); }},
        {"the entries of an account that has none removed",
         [&] { runTask(store().removeAccountEntries(QStringLiteral("outra@b.com"))); }},
        {"the waiting sessions counted",
         [&] { EXPECT_EQ(runTask(store().pendingCount(std::nullopt)), 1); }},
        {"the sessions read for a report",
         [&] { EXPECT_EQ(runTask(store().localAll(std::nullopt)).sessions.size(), 2); }},
    };
    for (const auto &s : steps) {
        SCOPED_TRACE(s.name);
        const std::optional<FileIdentity> before = store().fileStore().identityOnDisk();
        const Json held = file();
        ASSERT_TRUE(before.has_value());
        s.step();
        EXPECT_EQ(store().fileStore().identityOnDisk(), before);
        EXPECT_EQ(file(), held);
    }
}

// A file put in place of the one the run wrote, lacking one of its sessions, holding another
// with other values and a third as the run has it, or holding sessions more than once as the run
// has them: the log says how many were missing, set back or repeated, once the file holding them
// is on disk again, and a repeated session is counted once.
TEST_F(TrainingLocalFile, TheWarningCountsWhatWasMissingSetBackOrRepeated) {
    runTask(store().appendSaved(
        Json::array({entry(1, true, now), entry(2, true, now), entry(3, false, now)}),
        Json::object()));
    const struct {
        const char *name;
        // What is put in place, made from the file's sessions as the run has them.
        std::function<Json(const Json &)> other;
        // The file's sessions after the step, by their place in the list as the run had it.
        std::vector<std::size_t> after;
        const char *told;
    } cases[] = {
        {"one missing, one with other values",
         [](const Json &sessions) {
             Json other = sessions;
             other.erase(0);
             other[0]["measures"][0]["value"] = 99;
             return other;
         },
         // What the other file held goes first, as it held it, then what it lacked.
         {1, 2, 0},
         "faltava nele 1 sessão e 1 sessão estava com outros valores"},
        {"one twice as the run has it",
         [](const Json &sessions) {
             Json other = sessions;
             other.push_back(sessions[0]);
             return other;
         },
         {0, 1, 2},
         "1 sessão estava repetida"},
        {"one three times and another twice, as the run has them",
         [](const Json &sessions) {
             Json other = sessions;
             other.push_back(sessions[1]);
             other.push_back(sessions[0]);
             other.push_back(sessions[1]);
             return other;
         },
         {0, 1, 2},
         "2 sessões estavam repetidas"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const Json saved = file();
        Json other = saved;
        other["sessions"] = c.other(saved["sessions"]);
        LogCapture log;
        store().fileStore().writeBlocking(QByteArray::fromStdString(other.dump()));
        EXPECT_EQ(runTask(store().pendingCount(std::nullopt)), 2);
        Json expected = Json::array();
        for (const std::size_t at : c.after) expected.push_back(saved["sessions"][at]);
        EXPECT_EQ(file()["sessions"], expected);
        QStringList told;
        for (const QString &line : log.lines())
            if (line.startsWith(QStringLiteral("AVISO: o arquivo de treinos"))) told << line;
        EXPECT_EQ(told, QStringList{QStringLiteral("AVISO: o arquivo de treinos (") +
                                    store().fileStore().filePath() +
                                    QStringLiteral(") foi trocado por outro: ") +
                                    QString::fromUtf8(c.told) +
                                    QStringLiteral("; ele foi gravado de novo com as sessões como "
                                                   "este Tessaly as leu ou gravou por último")});
    }
}

// An older copy written into the very file a save has just put in place, before the save has
// looked at the path again (`cp -p` of a backup over it: the same inode, older times): the save
// records the file it wrote, never the copy, so the next step, or the quit, finds the copy and
// sets it right, and the next run reads the waiting sessions with the values the coach saved.
TEST_F(TrainingLocalFile, ACopyWrittenIntoTheFileRightAfterASaveIsSetRight) {
    enum class Copy { fewerBytes, sameSizeOtherValues };
    const struct {
        const char *name;
        Copy copy;
        bool byQuit; // set right by the quit's flush, else by the next step
    } cases[] = {
        {"fewer bytes, then a step", Copy::fewerBytes, false},
        {"fewer bytes, then the quit", Copy::fewerBytes, true},
        {"the same size with other values, then a step", Copy::sameSizeOtherValues, false},
        {"the same size with other values, then the quit", Copy::sameSizeOtherValues, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TestContext run(QStringLiteral("http://127.0.0.1:9"));
        TrainingStore &st = run.context->training();
        const QString path = st.fileStore().filePath();
        const auto entryOf = [&st](qint64 id) {
            return st.newEntry(trainingSession(id, 1), {trainingMeasure(id * 10, id, 1, 5)},
                               std::nullopt);
        };
        const auto onDisk = [&path] {
            QFile f(path);
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        };
        runTask(st.appendSaved(Json::array({entryOf(101)}), Json::object()));
        const QByteArray older = onDisk();

        // Only the worker touches these until the save has ended.
        QByteArray written;
        QByteArray copy;
        std::atomic<bool> armed = true;
        st.fileStore().setRenameFunction(
            [&](const QString &from, const QString &to, LocalStore::Placement placement) {
                QFile temporary(from);
                const QByteArray bytes =
                    temporary.open(QIODevice::ReadOnly) ? temporary.readAll() : QByteArray();
                LocalStore::moveIntoPlace(from, to, placement);
                if (!armed.exchange(false)) return;
                written = bytes;
                if (c.copy == Copy::fewerBytes) {
                    copy = older;
                } else {
                    Json other = Json::parse(bytes.toStdString(), nullptr, false);
                    other["sessions"][1]["measures"][0]["value"] = 9.0;
                    copy = QByteArray::fromStdString(other.dump());
                }
                EXPECT_TRUE(writeOlderCopyInto(to, copy));
            });
        runTask(st.appendSaved(Json::array({entryOf(102)}), Json::object()));
        ASSERT_FALSE(armed);
        ASSERT_EQ(copy.size() < written.size(), c.copy == Copy::fewerBytes);
        ASSERT_EQ(onDisk(), copy) << "the copy is in the file";

        if (c.byQuit)
            EXPECT_TRUE(st.flushFileBlocking());
        else
            EXPECT_EQ(runTask(st.pendingCount(std::nullopt)), 2);
        EXPECT_EQ(Json::parse(onDisk().toStdString(), nullptr, false),
                  Json::parse(written.toStdString(), nullptr, false));

        run.restart(nullptr);
        const TrainingLocal read = runTask(run.context->training().localAll(std::nullopt));
        QList<qint64> sessions;
        for (const TrainingSession &session : read.sessions) sessions << session.id;
        EXPECT_EQ(sessions, (QList<qint64>{101, 102}));
        QList<std::pair<qint64, double>> measures;
        for (const TrainingMeasure &measure : read.measures)
            measures << std::pair{measure.id, measure.value};
        EXPECT_EQ(measures, (QList<std::pair<qint64, double>>{{1010, 5}, {1020, 5}}));
        EXPECT_EQ(read.pendingIds, (QSet<qint64>{101, 102}));
    }
}

TEST_F(TrainingLocalFile, FailedWriteLeavesTheFileAsItWas) {
    runTask(store().appendSaved(Json::array({entry(1, true, now)}), Json::object()));
    const Json before = file();
    store().fileStore().setRenameFunction(
        [](const QString &, const QString &, LocalStore::Placement) {
            throw LocalStoreError("disco cheio");
        });
    EXPECT_THROW(runTask(store().appendSaved(Json::array({entry(2, true, now)}), Json::object())),
                 LocalStoreError);
    EXPECT_EQ(file(), before);
    const QStringList leftovers =
        QDir(store().fileStore().folder()).entryList({QStringLiteral("*.tmp")}, QDir::Files);
    EXPECT_TRUE(leftovers.isEmpty());
}

// The emptied form's draft after a save could not be written, so the draft file goes; a newer
// draft given meanwhile (the coach typed again and the window closed) is what the form holds
// now, and stays.
TEST_F(TrainingLocalFile, AFailedDraftAfterASaveNeverRemovesANewerDraft) {
    store().writeDraftNow(Json{{"values", "antes"}});
    const Json newer{{"values", "depois"}};
    std::atomic<int> renames = 0;
    store().draftStore().setRenameFunction(
        [&](const QString &from, const QString &to, LocalStore::Placement placement) {
            if (++renames == 1) {
                QMetaObject::invokeMethod(
                    &store(), [&] { store().writeDraftNow(newer); }, Qt::QueuedConnection);
                throw LocalStoreError("disco cheio");
            }
            LocalStore::moveIntoPlace(from, to, placement);
        });
    runTask(store().appendSaved(Json::array({entry(1, true, now)}), Json::object()));
    EXPECT_EQ(renames, 2);
    const auto onDisk = store().draftStore().readBlocking();
    ASSERT_TRUE(onDisk.has_value());
    EXPECT_EQ(Json::parse(onDisk->toStdString()), newer);
    EXPECT_TRUE(store().isDraftOnDisk());

    // Without a newer one, the stale draft goes, so that it cannot bring the saved values back.
    renames = 0;
    store().draftStore().setRenameFunction(
        [](const QString &, const QString &, LocalStore::Placement) {
            throw LocalStoreError("disco cheio");
        });
    runTask(store().appendSaved(Json::array({entry(2, true, now)}), Json::object()));
    EXPECT_FALSE(QFile::exists(store().draftStore().filePath()));
    EXPECT_TRUE(store().isDraftOnDisk());
}

// A quit tries the draft once: the open form writes it when asked, and nothing writes it again
// once the quit has given it up.
TEST_F(TrainingLocalFile, AQuitTriesTheDraftOnceAndGivesItUp) {
    std::atomic<int> renames = 0;
    store().draftStore().setRenameFunction(
        [&](const QString &, const QString &, LocalStore::Placement) {
            ++renames;
            throw LocalStoreError("disco cheio");
        });
    const Json draft{{"values", "saltos"}};
    EXPECT_THROW(runTask(store().writeDraft(draft)), LocalStoreError);
    EXPECT_EQ(renames, 1);
    // The form answers the flush with its newest draft, as the training tab does.
    QObject form;
    QObject::connect(&store(), &TrainingStore::draftFlushRequested, &form,
                     [&] { EXPECT_THROW(store().writeDraftNow(draft), LocalStoreError); });
    EXPECT_FALSE(store().flushDraftBlocking());
    EXPECT_EQ(renames, 2);

    store().endDraftWriting();
    store().writeDraftNow(draft);
    runTask(store().writeDraft(draft));
    EXPECT_FALSE(store().flushDraftBlocking());
    EXPECT_EQ(renames, 2);
    EXPECT_FALSE(store().isDraftOnDisk());
}

// A draft file is skipped only while it holds what the store wrote: a folder removed under the
// application takes the draft with it, so the same draft is written again, and until it is the
// draft is not on disk (a quit asks then).
TEST_F(TrainingLocalFile, ADraftWhoseFileWentIsWrittenAgain) {
    const Json draft{{"values", "saltos"}};
    const QString path = store().draftStore().filePath();
    const struct {
        const char *name;
        std::function<void()> writeAgain;
    } ways[] = {
        {"the form gives the same draft", [&] { runTask(store().writeDraft(draft)); }},
        {"a quit with no form open", [&] { EXPECT_TRUE(store().flushDraftBlocking()); }},
    };
    for (const auto &way : ways) {
        SCOPED_TRACE(way.name);
        store().writeDraftNow(draft);
        ASSERT_TRUE(store().isDraftOnDisk());
        ASSERT_TRUE(QDir(store().draftStore().folder()).removeRecursively());
        EXPECT_FALSE(store().isDraftOnDisk());
        way.writeAgain();
        EXPECT_TRUE(store().isDraftOnDisk());
        QFile written(path);
        ASSERT_TRUE(written.open(QIODevice::ReadOnly));
        EXPECT_EQ(written.readAll().toStdString(), draft.dump());
    }
}

} // namespace
} // namespace tessaly::test
