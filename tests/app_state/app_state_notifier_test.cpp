#include "core/app_state/app_state_notifier.h"
#include "core/app_state/state_edits.h"
#include "support/child_process.h"
#include "support/log_capture.h"
#include "support/older_copy.h"
#include "support/state_samples.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMutex>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <QCoroTask>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <memory>

#include <grp.h>
#include <unistd.h>

using namespace tessaly;
using namespace tessaly::samples;
using tessaly::test::LogCapture;
using namespace std::chrono_literals;

namespace {

constexpr int kCannotDropPrivileges = 77;
constexpr int kLoadedUnreadable = 10;

// Root reads and writes whatever the permissions say: a helper that must meet them runs as
// the unprivileged user instead.
bool becomeUnprivileged() {
    if (::geteuid() != 0) return true;
    return ::setgroups(0, nullptr) == 0 && ::setgid(65534) == 0 && ::setuid(65534) == 0;
}

bool giveToUnprivilegedUser(const QString &path) {
    return ::geteuid() != 0 || ::chown(QFile::encodeName(path).constData(), 65534, 65534) == 0;
}

// Loads the folder's data file as the unprivileged user, adds a team and quits. With
// "folder-read-only-at-load" the folder refuses new files until the first write has failed,
// then takes them. The exit code says what happened.
const bool kLoadRoutine =
    test::registerChildRoutine(QStringLiteral("load-unprivileged"), [](const QStringList &args) {
        if (args.size() != 2) return 2;
        if (!becomeUnprivileged()) return kCannotDropPrivileges;
        const QString folder = args[0];
        AppStateNotifier n(
            LocalStore(folder, QString::fromLatin1(AppStateNotifier::kDataFileName)));
        n.build();
        QCoro::waitFor(n.whenLoaded());
        AppState s = n.state();
        s.teams.append(Team{9, QStringLiteral("Novo"), std::nullopt});
        n.publish(s);
        if (args[1] == QStringLiteral("folder-read-only-at-load")) {
            n.flushAndDrain();
            if (n.isStateOnDisk()) return 3;
            QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                              QFileDevice::ExeOwner);
        }
        n.flushAndDrain();
        if (n.isDataFileUnreadable()) return kLoadedUnreadable;
        return n.isStateOnDisk() ? 0 : 4;
    });

// Exposes the frame that the operations of the other areas use.
class TestNotifier : public AppStateNotifier {
public:
    using AppStateNotifier::_pruneIncompleteGamesKeepingMax;
    using AppStateNotifier::_save;
    using AppStateNotifier::_saveNow;
    using AppStateNotifier::AppStateNotifier;
    QFuture<SaveOutcome> writeNow() { return _enqueueWrite(state()); }
};

// Every text that reached the rename step, in order; can make the next renames fail.
struct WriteLog {
    QMutex mutex;
    QList<QByteArray> texts;
    int failuresToCome = 0;
    // Each refusal names its write, so each is logged once it has been handled.
    bool numberFailures = false;

    void failNext(int count) {
        QMutexLocker lock(&mutex);
        failuresToCome = count;
    }

    qsizetype count() {
        QMutexLocker lock(&mutex);
        return texts.size();
    }
    QList<QByteArray> all() {
        QMutexLocker lock(&mutex);
        return texts;
    }
};

class NotifierTest : public ::testing::Test {
protected:
    QTemporaryDir root{QDir::tempPath() + QStringLiteral("/notifier-XXXXXX")};
    std::shared_ptr<WriteLog> writes = std::make_shared<WriteLog>();
    qint64 clock = 0;
    QList<AppStateNotifier *> watched;
    LogCapture log;

    LocalStore store() {
        LocalStore s(root.path() + QStringLiteral("/Tessaly"),
                     QString::fromLatin1(AppStateNotifier::kDataFileName));
        s.setRenameFunction([writes = writes](const QString &from, const QString &to,
                                              LocalStore::Placement placement) {
            QFile tmp(from);
            tmp.open(QIODevice::ReadOnly);
            QMutexLocker lock(&writes->mutex);
            writes->texts.append(tmp.readAll());
            if (writes->failuresToCome > 0) {
                --writes->failuresToCome;
                QString reason = QStringLiteral("não foi possível gravar: No space left on device");
                if (writes->numberFailures)
                    reason += QStringLiteral(" (") + QString::number(writes->texts.size()) + u')';
                throw LocalStoreError(reason.toStdString());
            }
            LocalStore::moveIntoPlace(from, to, placement);
        });
        return s;
    }

    // Every delay of saving runs on `clock`, which only advance() moves.
    std::unique_ptr<TestNotifier> notifier(std::chrono::milliseconds debounce,
                                           std::optional<LocalStore> over = std::nullopt) {
        AppStateNotifier::SaveTiming timing;
        timing.debounce = debounce;
        timing.clockMs = [this] { return clock; };
        auto n = std::make_unique<TestNotifier>(over.value_or(store()), timing);
        watched.append(n.get());
        QObject::connect(n.get(), &QObject::destroyed,
                         [this, raw = n.get()] { watched.removeAll(raw); });
        return n;
    }

    void advance(qint64 ms) {
        clock += ms;
        for (AppStateNotifier *n : std::as_const(watched)) n->clockAdvanced();
    }

    // Nothing waits to be written and no write runs: the number of writes can no longer grow
    // by itself.
    static bool settled(AppStateNotifier &n) {
        return QTest::qWaitFor([&] { return n.isStateOnDisk() && !n.isSavePending(); }, 30000);
    }

    std::unique_ptr<TestNotifier> loaded(std::chrono::milliseconds debounce) {
        auto n = notifier(debounce);
        n->build();
        QCoro::waitFor(n->whenLoaded());
        return n;
    }

    QString dataPath() { return store().filePath(); }

    void putDataFile(const QByteArray &text) {
        QDir().mkpath(root.path() + QStringLiteral("/Tessaly"));
        QFile f(dataPath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }

    static void putFileAt(const QString &path) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not a folder");
    }

    QByteArray dataFile() {
        QFile f(dataPath());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }

    bool waitForWrites(qsizetype n) {
        return QTest::qWaitFor([&] { return writes->count() >= n; }, 30000);
    }

    static AppState withTeams(qsizetype count) {
        AppState s;
        for (qsizetype i = 1; i <= count; ++i)
            s.teams.append(team(i, QStringLiteral("Time %1").arg(i)));
        return s;
    }

    QStringList logLinesStartingWith(const QString &prefix) {
        QStringList out;
        for (const QString &line : log.lines())
            if (line.startsWith(prefix)) out.append(line);
        return out;
    }
};

} // namespace

// ---- loading ----

TEST_F(NotifierTest, AMissingFileIsANewInstallationWithoutWritesOrLogLines) {
    auto n = notifier(20ms);
    QSignalSpy loadedSpy(n.get(), &AppStateNotifier::loaded);
    EXPECT_FALSE(n->isLoaded());
    EXPECT_EQ(n->build().encode(), AppState().encode());
    QCoro::waitFor(n->whenLoaded());
    EXPECT_TRUE(n->isLoaded());
    EXPECT_EQ(loadedSpy.count(), 1);
    advance(3600 * 1000); // any delayed save would be due by now
    EXPECT_TRUE(n->isStateOnDisk());
    EXPECT_FALSE(n->isSavePending());
    EXPECT_EQ(writes->count(), 0);
    EXPECT_FALSE(QFile::exists(dataPath()));
    EXPECT_TRUE(log.lines().isEmpty());
    n->build(); // a second build loads nothing again
    EXPECT_EQ(loadedSpy.count(), 1);
}

TEST_F(NotifierTest, AnOlderSchemaKeepsTeamsStatisticsAndQueuesButNotGameWork) {
    AppState old = twoGameState();
    old.dataSchemaVersion = 3;
    putDataFile(old.encode());

    auto n = loaded(20ms);
    const AppState &s = n->state();
    EXPECT_EQ(s.dataSchemaVersion, 4);
    EXPECT_EQ(s.teams.size(), 2);
    EXPECT_EQ(s.players.size(), 2);
    EXPECT_EQ(s.cachedStats.size(), 2);
    EXPECT_EQ(s.pendingSaves.size(), 3);
    EXPECT_EQ(s.pendingGamePushes.size(), 2);
    EXPECT_EQ(s.gameOpponentStartersDefined.keys(), (QList<qint64>{20}));
    EXPECT_EQ(s.gameQuarterDurations.keys(), (QList<qint64>{10, 20}));
    EXPECT_EQ(s.localeCode, QStringLiteral("pt"));
    EXPECT_TRUE(s.loggedIn);
    EXPECT_EQ(s.selectedTeamId, 1);
    EXPECT_TRUE(s.games.isEmpty());
    EXPECT_TRUE(s.events.isEmpty());
    EXPECT_TRUE(s.substitutions.isEmpty());
    EXPECT_TRUE(s.opponentPlayers.isEmpty());
    EXPECT_TRUE(s.opponentEvents.isEmpty());
    EXPECT_TRUE(s.gameStarters.isEmpty());
    EXPECT_TRUE(s.gameOpponentStatsEnabled.isEmpty());
    EXPECT_TRUE(s.opponentManualQuarterScores.isEmpty());
    EXPECT_TRUE(s.gameCurrentPeriod.isEmpty());
    EXPECT_EQ(s.selectedGameId, std::nullopt);

    EXPECT_TRUE(n->isSavePending());
    advance(20);
    ASSERT_TRUE(waitForWrites(1));
    n->flushAndDrain();
    EXPECT_EQ(dataFile(), s.encode());
}

TEST_F(NotifierTest, LoadingKeepsOnlyTheNewestUnfinishedGame) {
    AppState stored;
    stored.games = {game(1, 1, "finished", 100), game(2, 1, "in_progress", 300),
                    game(3, 1, "draft", 200), game(4, 1, "in_progress", 300)};
    stored.events = {event(1, 2, 7, EventType::fg2Made), event(2, 3, 7, EventType::ftMade),
                     event(3, 4, 7, EventType::assist)};
    stored.selectedGameId = 3;
    stored.selectedPlayerId = 7;
    stored.currentPeriod = 3;
    stored.ourScore = 12;
    stored.opponentScore = 9;
    putDataFile(stored.encode());

    auto n = loaded(20ms);
    const AppState &s = n->state();
    ASSERT_EQ(s.games.size(), 2);
    EXPECT_EQ(s.games.at(0).id, 1);
    EXPECT_EQ(s.games.at(1).id, 4); // equal dates: the later in the list stays
    ASSERT_EQ(s.events.size(), 1);
    EXPECT_EQ(s.events.at(0).gameId, 4);
    EXPECT_EQ(s.selectedGameId, std::nullopt);
    EXPECT_EQ(s.selectedPlayerId, std::nullopt);
    EXPECT_EQ(s.currentPeriod, 1);
    EXPECT_EQ(s.ourScore, 0);
    EXPECT_EQ(s.opponentScore, 0);

    advance(20);
    ASSERT_TRUE(waitForWrites(1));
    n->flushAndDrain();
    EXPECT_EQ(dataFile(), s.encode());
}

TEST_F(NotifierTest, AnUndecodableFileIsKeptInTheCorruptCopyAndNotRewritten) {
    const QByteArray texts[] = {
        "isto não é JSON",
        "[1,2,3]",
        R"({"teams":[{"id":1,"name":"A","description":null}],"gameQuarterDurations":{"1":[600]}})",
    };
    for (const QByteArray &text : texts) {
        SCOPED_TRACE(text.toStdString());
        putDataFile(text);
        const qsizetype before = logLinesStartingWith("ERRO ao carregar dados locais: ").size();
        auto n = loaded(20ms);
        EXPECT_EQ(n->state().encode(), AppState().encode());
        ASSERT_FALSE(store().corruptCopies().isEmpty());
        QFile corrupt(store().corruptCopies().last());
        ASSERT_TRUE(corrupt.open(QIODevice::ReadOnly));
        EXPECT_EQ(corrupt.readAll(), text);
        EXPECT_EQ(logLinesStartingWith("ERRO ao carregar dados locais: ").size(), before + 1);
        advance(3600 * 1000);
        EXPECT_TRUE(settled(*n));
        EXPECT_EQ(writes->count(), 0);
        EXPECT_EQ(dataFile(), text);
        n.reset();
        EXPECT_EQ(dataFile(), text); // nothing pending at the end either
    }

    // The next change replaces the file with the state as it then is.
    auto n = loaded(20ms);
    n->publish(withTeams(1));
    advance(20);
    ASSERT_TRUE(waitForWrites(1));
    n->flushAndDrain();
    EXPECT_EQ(dataFile(), withTeams(1).encode());
}

TEST_F(NotifierTest, HostileTextsLoadAndUndecodableOnesAreKeptEachInACopyOfItsOwn) {
    const auto nested = [](int depth, const std::string &open, const std::string &close,
                           const std::string &inner = "1") {
        std::string text;
        for (int i = 0; i < depth; ++i) text += open;
        text += inner;
        for (int i = 0; i < depth; ++i) text += close;
        return text;
    };
    const auto game = [](const std::string &field, const std::string &number) {
        return R"({"id":7,"teamId":1,"date":"2024-05-01T10:00:00.000","opponent":"X",)"
               R"("status":"finished",")" +
               field + "\":" + number + "}";
    };
    const std::string line = R"({"playerId":1,"gameId":7,"ast":)";
    struct Case {
        const char *name;
        std::string text;
        bool undecodable;
        std::function<void(const AppState &)> check = [](const AppState &) {};
        bool lossless = false;
    };
    const std::vector<Case> cases = {
        {"arrays 200,000 deep", nested(200000, "[", "]"), true},
        {"objects 200,000 deep", nested(200000, R"({"a":)", "}"), true},
        {"a queued game 200,000 deep",
         R"({"dataSchemaVersion":4,"pendingSaves":[)" + nested(200000, R"({"a":)", "}") + "]}",
         true},
        {"a queued game too deep by one",
         R"({"pendingSaves":[)" + nested(kMaxJsonDepth - 1, "[", "]") + "]}", true},
        {"a queued game as deep as allowed",
         R"({"pendingSaves":[)" + nested(kMaxJsonDepth - 2, R"({"a":)", "}") + "]}", false,
         [](const AppState &s) { EXPECT_EQ(s.pendingSaves.size(), 1); }, true},
        {"bytes that are not UTF-8", "{\"teams\":[{\"id\":1,\"name\":\"\xff\xfe\"}]}", true},
        {"fractional numbers beyond 64 bits in record fields",
         R"({"dataSchemaVersion":4,"games":[)" + game("ourScore", "1e300") + "," +
             game("opponentScore", "-1e300") + "," + game("ourScore", "71.9") +
             R"(],"cachedStats":[)" + line + "1e300}," + line + "2.7}]}",
         false,
         [](const AppState &s) {
             ASSERT_EQ(s.games.size(), 1) << "a game whose score does not fit is dropped";
             EXPECT_EQ(s.games[0].ourScore, 71);
             ASSERT_EQ(s.cachedStats.size(), 1);
             EXPECT_EQ(s.cachedStats[0].ast, 2);
         }},
        {"integers beyond 64 bits in record fields",
         R"({"teams":[{"id":18446744073709551615,"name":"A"},{"id":9223372036854775808,"name":"B"},)"
         R"({"id":-9223372036854775808,"name":"C"}]})",
         false,
         [](const AppState &s) {
             ASSERT_EQ(s.teams.size(), 1);
             EXPECT_EQ(s.teams[0].name, QStringLiteral("C"));
         }},
        {"numbers beyond 64 bits in tolerant fields",
         R"({"dataSchemaVersion":4,"ourScore":1e300,"opponentScore":-1e300,"currentPeriod":1e19,)"
         R"("selectedTeamId":18446744073709551615,"scoutTimerSeconds":9.3e18,)"
         R"("favoriteTeamIds":[1e300,3,18446744073709551615]})",
         false,
         [](const AppState &s) {
             EXPECT_EQ(s.ourScore, 0);
             EXPECT_EQ(s.opponentScore, 0);
             EXPECT_EQ(s.currentPeriod, 1);
             EXPECT_EQ(s.selectedTeamId, std::nullopt);
             EXPECT_EQ(s.scoutTimerSeconds, 0);
             EXPECT_EQ(s.favoriteTeamIds.values(), (QList<qint64>{3}));
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray text = QByteArray::fromStdString(c.text);
        putDataFile(text);
        const QStringList copiesBefore = store().corruptCopies();
        auto n = loaded(20ms);
        const QStringList copies = store().corruptCopies();
        if (c.undecodable) {
            EXPECT_EQ(n->state().encode(), AppState().encode());
            ASSERT_EQ(copies.size(), copiesBefore.size() + 1);
            QFile corrupt(copies.last());
            ASSERT_TRUE(corrupt.open(QIODevice::ReadOnly));
            EXPECT_TRUE(corrupt.readAll() == text) << "the copy holds the file as it was";
        } else {
            c.check(n->state());
            // A text read whole leaves no copy; one read with losses is kept as it was.
            if (c.lossless) {
                EXPECT_EQ(copies, copiesBefore);
            } else {
                ASSERT_EQ(copies.size(), copiesBefore.size() + 1);
                QFile kept(copies.last());
                ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
                EXPECT_TRUE(kept.readAll() == text);
            }
        }
        n.reset();
    }
    // Every damage kept its own copy; none replaced another.
    EXPECT_EQ(store().corruptCopies().size(), 8);
}

// A load that drops or changes anything keeps the original text before the state is written
// back over it, and the log names what went; a file read whole keeps nothing.
TEST_F(NotifierTest, ALoadThatDropsOrChangesAnythingKeepsTheOriginalBeforeWritingBack) {
    // Work in every field, dated so that the one unfinished game stays.
    const AppState base = twoGameState();
    const Json baseJson = Json::parse(base.encode().toStdString());
    // A number nlohmann cannot hold as an integer goes in as text in place of a marker.
    constexpr const char *kMarker = "424242424242";
    struct Case {
        const char *name;
        std::function<void(Json &)> edit;
        const char *marked; // what stands for the marker in the text
        const char *named;  // what the log line names
        std::function<void(const AppState &)> check;
    };
    const auto noop = [](const AppState &) {};
    const std::vector<Case> cases = {
        {"a finished game whose ourScore is 1e300",
         [](Json &j) { j["games"][0]["ourScore"] = 1e300; }, nullptr, "games[0]",
         [](const AppState &s) { EXPECT_EQ(s.games.size(), 1); }},
        {"an event whose id is 2^64", [&](Json &j) { j["events"][1]["id"] = 424242424242; },
         "18446744073709551616", "events[1]",
         [](const AppState &s) { EXPECT_EQ(s.events.size(), 2); }},
        {"an event whose period is 1.5", [](Json &j) { j["events"][0]["period"] = 1.5; }, nullptr,
         "events[0]", [](const AppState &s) { EXPECT_EQ(s.events.size(), 2); }},
        {"a starter of 1e300", [](Json &j) { j["gameStarters"]["10"][1] = 1e300; }, nullptr,
         "gameStarters[10]",
         [](const AppState &s) { EXPECT_EQ(s.gameStarters.value(10), QList<qint64>{100}); }},
        {"a game score with a fraction", [](Json &j) { j["games"][0]["ourScore"] = 71.9; }, nullptr,
         "ourScore", [](const AppState &s) { EXPECT_EQ(s.games[0].ourScore, 71); }},
        {"a statistics counter with a fraction", [](Json &j) { j["cachedStats"][0]["ast"] = 2.7; },
         nullptr, "cachedStats[0].ast",
         [](const AppState &s) { EXPECT_EQ(s.cachedStats[0].ast, 2); }},
        {"a live score beyond 64 bits", [](Json &j) { j["ourScore"] = 1e300; }, nullptr, "ourScore",
         [](const AppState &s) { EXPECT_EQ(s.ourScore, 0); }},
        {"a selected team as text", [](Json &j) { j["selectedTeamId"] = "1"; }, nullptr,
         "selectedTeamId", [](const AppState &s) { EXPECT_EQ(s.selectedTeamId, 1); }},
        {"a favourite id with a fraction", [](Json &j) { j["favoriteTeamIds"][0] = 2.5; }, nullptr,
         "favoriteTeamIds", noop},
        {"a period left in as 2.0", [](Json &j) { j["gameCurrentPeriod"]["20"] = 2.0; }, nullptr,
         "gameCurrentPeriod[20]",
         [](const AppState &s) { EXPECT_FALSE(s.gameCurrentPeriod.contains(20)); }},
        {"a null among the chosen statistics",
         [](Json &j) { j["enabledPlayerStats"].push_back(nullptr); }, nullptr, "enabledPlayerStats",
         noop},
        {"a record that is not an object", [](Json &j) { j["teams"].push_back(7); }, nullptr,
         "teams[2]", [](const AppState &s) { EXPECT_EQ(s.teams.size(), 2); }},
        {"an event of an unknown type", [](Json &j) { j["events"][2]["type"] = "enterrada"; },
         nullptr, "events[2]", noop},
        {"a field this version does not know", [](Json &j) { j["quadras"] = Json::array({1}); },
         nullptr, "quadras", noop},
        {"an older layout with games", [](Json &j) { j["dataSchemaVersion"] = 3; }, nullptr,
         "dataSchemaVersion", [](const AppState &s) { EXPECT_TRUE(s.games.isEmpty()); }},
        {"two unfinished games", [&](Json &j) { j["games"][0]["status"] = "in_progress"; }, nullptr,
         "games", [](const AppState &s) { EXPECT_EQ(s.games.size(), 1); }},
    };
    const QString warning = QStringLiteral("AVISO ao carregar dados locais: ");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QDir(root.path()).removeRecursively();
        Json damaged = baseJson;
        c.edit(damaged);
        QByteArray text = QByteArray::fromStdString(damaged.dump());
        if (c.marked != nullptr) text.replace(kMarker, c.marked);
        putDataFile(text);
        const qsizetype warnedBefore = logLinesStartingWith(warning).size();

        auto n = loaded(20ms);
        c.check(n->state());
        // The copy is there before anything is written back.
        EXPECT_EQ(writes->count(), 0);
        const QStringList copies = store().corruptCopies();
        ASSERT_EQ(copies.size(), 1);
        QFile kept(copies.first());
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        EXPECT_TRUE(kept.readAll() == text) << "the copy holds the file as it was";
        const QStringList warned = logLinesStartingWith(warning);
        ASSERT_EQ(warned.size(), warnedBefore + 1);
        EXPECT_TRUE(warned.last().contains(QString::fromLatin1(c.named)))
            << warned.last().toStdString();
        EXPECT_TRUE(warned.last().contains(copies.first())) << warned.last().toStdString();

        // The rewritten file reads whole: a second start keeps no second copy.
        advance(20);
        ASSERT_TRUE(settled(*n));
        EXPECT_EQ(dataFile(), n->state().encode());
        n.reset();
        auto again = loaded(20ms);
        EXPECT_EQ(store().corruptCopies(), copies);
        EXPECT_EQ(logLinesStartingWith(warning).size(), warnedBefore + 1);
        again.reset();
        writes->texts.clear();
    }

    // Our own file, with work in every field, reads whole.
    QDir(root.path()).removeRecursively();
    putDataFile(base.encode());
    auto n = loaded(20ms);
    EXPECT_EQ(n->state().encode(), base.encode());
    EXPECT_TRUE(store().corruptCopies().isEmpty());
}

// Members that a later version (or a hand edit) added to records are not lost: the load keeps
// them with their records, so it drops nothing and keeps no copy, and the file written back,
// after edits of those records too, still holds them as they were.
TEST_F(NotifierTest, MembersOfRecordsThisVersionDoesNotKnowSurviveTheWriteBack) {
    Json file = Json::parse(twoGameState().encode().toStdString());
    const Json crest = Json::parse(R"({"primary":"#123456","stripes":[{"w":2},{"w":3.5}]})");
    file["teams"][0]["crestColor"] = crest;
    file["players"][0]["altura"] = 1.93;
    file["events"][1]["zona"] = Json::parse(R"({"x":0.25,"y":[1,null]})");
    file["cachedStats"][0]["plusMinus"] = -4;
    putDataFile(QByteArray::fromStdString(file.dump()));
    const QString warning = QStringLiteral("AVISO ao carregar dados locais: ");
    const qsizetype warnedBefore = logLinesStartingWith(warning).size();

    auto n = loaded(20ms);
    QCoro::waitFor(n->updateTeam(n->state().teams[0].id, QStringLiteral("Novo nome")));
    const Player &player = n->state().players[0];
    QCoro::waitFor(n->updatePlayer(player.id, player.jerseyNumber, QStringLiteral("Outro apelido"),
                                   player.position, player.teamId));
    advance(20);
    ASSERT_TRUE(settled(*n));

    const Json written = Json::parse(dataFile().toStdString());
    EXPECT_EQ(written["teams"][0]["name"], "Novo nome");
    EXPECT_EQ(written["teams"][0]["crestColor"], crest);
    EXPECT_EQ(written["players"][0]["nickname"], "Outro apelido");
    EXPECT_EQ(written["players"][0]["altura"], 1.93);
    EXPECT_EQ(written["events"][1]["zona"], file["events"][1]["zona"]);
    EXPECT_EQ(written["cachedStats"][0]["plusMinus"], -4);
    EXPECT_TRUE(store().corruptCopies().isEmpty());
    EXPECT_EQ(logLinesStartingWith(warning).size(), warnedBefore);
}

// Permissions stop every user but root: these cases run in a helper process that gives up
// root's privileges first.
TEST_F(NotifierTest, PermissionsThatRefuseTheFileOrTheCopyLoseNothing) {
    QFile::setPermissions(root.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                           QFileDevice::ExeOwner | QFileDevice::ExeGroup |
                                           QFileDevice::ExeOther);
    const QString folder = root.path() + QStringLiteral("/Tessaly");
    Json damaged = Json::parse(twoGameState().encode().toStdString());
    damaged["games"][0]["ourScore"] = 1e300;
    const QByteArray text = QByteArray::fromStdString(damaged.dump());
    const auto run = [&](const char *mode) {
        auto child = test::startChildRoutine(QStringLiteral("load-unprivileged"),
                                             {folder, QString::fromLatin1(mode)});
        EXPECT_TRUE(child && child->waitForFinished(60000));
        return child ? child->exitCode() : -1;
    };

    // A file the coach's user cannot read, in a folder it can write: left as it is.
    putDataFile(text);
    ASSERT_TRUE(giveToUnprivilegedUser(folder));
    QFile::setPermissions(dataPath(), {});
    int code = run("edit");
    if (code == kCannotDropPrivileges) GTEST_SKIP() << "no unprivileged user to run as";
    EXPECT_EQ(code, kLoadedUnreadable);
    QFile::setPermissions(dataPath(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                          QFileDevice::ReadGroup | QFileDevice::ReadOther);
    EXPECT_EQ(dataFile(), text);
    EXPECT_TRUE(store().temporarySiblings().isEmpty());
    EXPECT_TRUE(store().corruptCopies().isEmpty());

    // A folder that takes no new file while the damaged text is read: the copy is kept before
    // the first write that the folder takes once it allows it, and no write goes before it.
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    EXPECT_EQ(run("folder-read-only-at-load"), 0);
    ASSERT_EQ(store().corruptCopies().size(), 1);
    QFile kept(store().corruptCopies().first());
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_TRUE(kept.readAll() == text);
    const AppState written = AppState::decode(dataFile());
    EXPECT_EQ(written.games.size(), 1);
    EXPECT_EQ(written.teams.size(), 3);
}

// A data file that is there but cannot be read is not a new installation: the state starts
// empty, and nothing is written over the file in that run, whatever the coach does.
TEST_F(NotifierTest, AFileThatIsThereButCannotBeReadIsNeverWrittenOver) {
    struct Case {
        const char *name;
        std::function<void(const QString &path)> make;
        std::function<void(const QString &path)> check;
    };
    const std::vector<Case> cases = {
        {"a folder in its place",
         [](const QString &path) {
             ASSERT_TRUE(QDir().mkpath(path));
             QFile inside(path + QStringLiteral("/dados.json"));
             ASSERT_TRUE(inside.open(QIODevice::WriteOnly));
             inside.write("{}");
         },
         [](const QString &path) {
             EXPECT_TRUE(QFileInfo(path).isDir());
             EXPECT_EQ(QDir(path).entryList(QDir::Files), QStringList{"dados.json"});
         }},
        {"a link that leads to itself",
         [](const QString &path) { ASSERT_TRUE(QFile::link(path, path)); },
         [](const QString &path) {
             EXPECT_TRUE(QFileInfo(path).isSymLink());
             EXPECT_EQ(QFileInfo(path).symLinkTarget(), path);
         }},
        {"a link to a disk that is not there",
         [](const QString &path) {
             ASSERT_TRUE(QFile::link(QStringLiteral("/nao-montado/quorvel_data.json"), path));
         },
         [](const QString &path) {
             EXPECT_TRUE(QFileInfo(path).isSymLink());
             EXPECT_EQ(QFileInfo(path).symLinkTarget(),
                       QStringLiteral("/nao-montado/quorvel_data.json"));
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QDir(root.path()).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(root.path() + QStringLiteral("/Tessaly")));
        c.make(dataPath());
        const qsizetype before = logLinesStartingWith("ERRO ao ler dados locais").size();

        auto n = loaded(20ms);
        EXPECT_TRUE(n->isDataFileUnreadable());
        EXPECT_EQ(n->state().encode(), AppState().encode());
        EXPECT_EQ(logLinesStartingWith("ERRO ao ler dados locais").size(), before + 1);
        // Edits, the debounce, a lifecycle flush and the quit write nothing.
        n->publish(withTeams(2));
        advance(60000);
        emit qGuiApp->applicationStateChanged(Qt::ApplicationInactive);
        EXPECT_FALSE(QCoro::waitFor(n->_saveNow()).written());
        EXPECT_FALSE(n->isStateOnDisk());
        n->flushAndDrain();
        n.reset();
        EXPECT_EQ(writes->count(), 0);
        c.check(dataPath());
        EXPECT_TRUE(store().corruptCopies().isEmpty());
        EXPECT_TRUE(store().temporarySiblings().isEmpty());
    }
}

// ---- saving ----

TEST_F(NotifierTest, AChangeIsWrittenOnceAfterTheDebounce) {
    auto n = loaded(1000ms);
    n->publish(withTeams(1));
    EXPECT_TRUE(n->isSavePending());
    EXPECT_FALSE(n->isStateOnDisk());
    advance(999);
    EXPECT_TRUE(n->isSavePending());
    EXPECT_EQ(writes->count(), 0);
    advance(1);
    EXPECT_FALSE(n->isSavePending());
    ASSERT_TRUE(settled(*n));
    advance(3600 * 1000);
    EXPECT_TRUE(settled(*n));
    EXPECT_EQ(writes->all(), (QList<QByteArray>{withTeams(1).encode()}));
}

TEST_F(NotifierTest, ABurstWithinTheCapIsWrittenOnceWithTheLastState) {
    auto n = loaded(1000ms);
    for (qsizetype i = 1; i <= 3; ++i) { // times 0, 0.5 and 1 second
        n->publish(withTeams(i));
        advance(500);
    }
    advance(499); // one second after the third change, less a millisecond
    EXPECT_TRUE(n->isSavePending());
    advance(1);
    ASSERT_TRUE(settled(*n));
    advance(3600 * 1000);
    EXPECT_TRUE(settled(*n));
    EXPECT_EQ(writes->all(), (QList<QByteArray>{withTeams(3).encode()}));
}

TEST_F(NotifierTest, ASaveRequestedThreeSecondsAfterTheFirstUnwrittenOneIsWrittenAtOnce) {
    auto n = loaded(60s);
    for (qsizetype i = 1; i <= 4; ++i) { // times 0, 0.9, 1.8 and 2.7 seconds
        n->publish(withTeams(i));
        advance(900);
    }
    EXPECT_EQ(writes->count(), 0);
    n->publish(withTeams(5)); // 3.6 seconds
    EXPECT_FALSE(n->isSavePending());
    ASSERT_TRUE(settled(*n));
    EXPECT_EQ(writes->all(), (QList<QByteArray>{withTeams(5).encode()}));

    advance(900); // a new debounce starts from here
    n->publish(withTeams(6));
    EXPECT_TRUE(n->isSavePending());
    advance(2900);
    n->publish(withTeams(7));
    EXPECT_TRUE(n->isSavePending());
    EXPECT_EQ(writes->count(), 1);
}

TEST_F(NotifierTest, LeavingTheForegroundWritesAtOnceAndResumingWritesNothing) {
    auto n = loaded(60s);
    n->publish(withTeams(2));
    ASSERT_TRUE(n->isSavePending());
    emit qGuiApp->applicationStateChanged(Qt::ApplicationInactive);
    EXPECT_FALSE(n->isSavePending());
    ASSERT_TRUE(settled(*n));
    emit qGuiApp->applicationStateChanged(Qt::ApplicationActive);
    EXPECT_TRUE(n->isStateOnDisk());
    EXPECT_FALSE(n->isSavePending());
    EXPECT_EQ(writes->count(), 1);
    emit qGuiApp->applicationStateChanged(Qt::ApplicationHidden);
    ASSERT_TRUE(waitForWrites(2));
    EXPECT_EQ(writes->all(), (QList<QByteArray>{withTeams(2).encode(), withTeams(2).encode()}));
}

TEST_F(NotifierTest, ImmediateWritesReachTheDiskInTheOrderQueued) {
    auto n = loaded(60s);
    n->publish(withTeams(1));
    auto first = n->_saveNow();
    n->publish(withTeams(2));
    auto second = n->_saveNow();
    EXPECT_FALSE(n->isSavePending());
    EXPECT_TRUE(QCoro::waitFor(std::move(second)).written());
    EXPECT_TRUE(QCoro::waitFor(std::move(first)).written());
    EXPECT_EQ(writes->all(), (QList<QByteArray>{withTeams(1).encode(), withTeams(2).encode()}));
    EXPECT_EQ(dataFile(), withTeams(2).encode());
}

TEST_F(NotifierTest, AFailedWriteIsLoggedAndTheNextSaveTriesAgain) {
    auto n = loaded(20ms);
    putDataFile(withTeams(1).encode());
    writes->failNext(1);
    n->publish(withTeams(2));
    EXPECT_FALSE(QCoro::waitFor(n->_saveNow()).written());
    const QStringList errors = logLinesStartingWith("ERRO ao salvar estado local: ");
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors.first().endsWith("No space left on device"));
    EXPECT_TRUE(n->isSaveFailing());
    EXPECT_FALSE(n->isStateOnDisk());
    EXPECT_EQ(dataFile(), withTeams(1).encode());
    EXPECT_EQ(n->state().teams.size(), 2);
    EXPECT_EQ(QDir(root.path() + "/Tessaly").entryList(QDir::Files).size(), 1); // no temporary file

    n->_save();
    advance(20);
    ASSERT_TRUE(settled(*n));
    EXPECT_EQ(writes->count(), 2);
    EXPECT_FALSE(n->isSaveFailing());
    EXPECT_EQ(dataFile(), withTeams(2).encode());
}

// The scouting screen asks for a save every few seconds while its clock runs: on a disk that
// keeps refusing, those saves wait for the growing pause instead of trying every time (a
// change of the coach's is still tried at once).
TEST_F(NotifierTest, RegularSavesWhileWritesFailKeepToThePause) {
    auto n = loaded(1000ms);
    writes->failNext(1000);
    // The pause is counted from the moment a failure is handled: the clock moves on after that.
    const auto handled = [&] { return QTest::qWaitFor([&] { return !n->isWriting(); }, 30000); };
    n->publish(withTeams(1));
    QList<qint64> writtenAt;
    for (int tick = 0; tick < 30; ++tick) { // two minutes of a running clock
        n->requestClockSave();
        for (const qint64 step : {1000, 3000}) {
            const qsizetype count = writes->count();
            advance(step);
            ASSERT_TRUE(handled());
            if (writes->count() > count) writtenAt.append(clock);
        }
    }
    // The first write, then one at the end of each pause: 2, 4, 8, 16 and 30 seconds at most.
    ASSERT_EQ(writtenAt.size(), writes->count());
    ASSERT_GE(writtenAt.size(), 5);
    EXPECT_LE(writtenAt.size(), 8);
    const qint64 pauses[] = {2000, 4000, 8000, 16000, 30000, 30000, 30000};
    for (qsizetype i = 1; i < writtenAt.size(); ++i)
        EXPECT_GE(writtenAt[i] - writtenAt[i - 1], pauses[i - 1]) << i;

    writes->failNext(0);
    advance(30000);
    ASSERT_TRUE(settled(*n));
    EXPECT_EQ(dataFile(), withTeams(1).encode());
}

// ---- failures, recovery and merged writes ----

// A disk that refuses writes for a while: what was recorded meanwhile reaches the file once it
// accepts them again, whether the next thing that happens is the retry or a quit.
TEST_F(NotifierTest, AFailingDiskIsRetriedAndRecoveryWritesEverythingRecordedMeanwhile) {
    enum Refusal { injected, blockedFolder };
    enum Next { retry, quit };
    const struct {
        Refusal refusal;
        Next next;
        const char *reason;
    } cases[] = {
        {injected, retry, "No space left on device"},
        {injected, quit, "No space left on device"},
        {blockedFolder, retry, "Not a directory"},
        {blockedFolder, quit, "Not a directory"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(int(c.refusal) * 2 + int(c.next));
        QDir(root.path()).removeRecursively();
        QDir().mkpath(root.path());
        writes->texts.clear();
        writes->failuresToCome = 0;
        // A file where the data folder belongs refuses every write, whoever runs the tests.
        const QString folder = root.path() + QStringLiteral("/Tessaly");
        auto n = loaded(1000ms);
        QSignalSpy lasting(n.get(), &AppStateNotifier::saveFailureLasting);
        QSignalSpy recovered(n.get(), &AppStateNotifier::saveRecovered);
        QSignalSpy status(n.get(), &AppStateNotifier::saveStatusChanged);
        const qsizetype logged = logLinesStartingWith("ERRO ao salvar estado local: ").size();
        if (c.refusal == injected)
            writes->failNext(1000);
        else
            putFileAt(folder);

        for (qsizetype i = 1; i <= 3; ++i) { // three changes, each written and refused
            n->publish(withTeams(i));
            advance(1000);
            ASSERT_TRUE(QTest::qWaitFor([&] { return n->isSaveFailing(); }, 20000));
            EXPECT_FALSE(n->isStateOnDisk());
            advance(2000);
        }
        // The same reason is logged once, with the system's words.
        const QStringList errors = logLinesStartingWith("ERRO ao salvar estado local: ");
        ASSERT_EQ(errors.size(), logged + 1);
        EXPECT_TRUE(errors.last().endsWith(c.reason)) << errors.last().toStdString();

        advance(10000); // failing for longer than the notice allows: the user is told once
        EXPECT_EQ(lasting.count(), 1);
        advance(60000);
        EXPECT_EQ(lasting.count(), 1);
        EXPECT_EQ(recovered.count(), 0);

        n->publish(withTeams(4)); // recorded while the disk is still full
        if (c.refusal == injected)
            writes->failNext(0);
        else
            QFile::remove(folder);
        if (c.next == retry) {
            advance(1000);
            ASSERT_TRUE(settled(*n));
        } else {
            n->flushAndDrain();
        }
        EXPECT_EQ(dataFile(), withTeams(4).encode());
        EXPECT_TRUE(n->isStateOnDisk());
        EXPECT_FALSE(n->isSaveFailing());
        EXPECT_EQ(recovered.count(), 1);
        EXPECT_EQ(status.first().at(0).toBool(), false);
        EXPECT_EQ(status.last().at(0).toBool(), true);
        EXPECT_EQ(QDir(folder).entryList(QDir::Files),
                  QStringList{QString::fromLatin1(AppStateNotifier::kDataFileName)});
    }
}

TEST_F(NotifierTest, AFailedWriteWithNothingNewIsTriedAgainAfterAGrowingPause) {
    auto n = loaded(1000ms);
    writes->numberFailures = true;
    writes->failNext(3);
    const auto handledFailures = [&] {
        return logLinesStartingWith("ERRO ao salvar estado local: ").size();
    };
    const qsizetype before = handledFailures();
    n->publish(withTeams(1));
    advance(1000);
    // The pause is counted from the moment the failure is handled, so the clock moves on only
    // after that.
    ASSERT_TRUE(QTest::qWaitFor([&] { return handledFailures() == before + 1; }, 30000));
    // Pauses of 2, 4 and 8 seconds: a write at the end of each, none before.
    const qint64 pauses[] = {2000, 4000, 8000};
    qsizetype expected = 1;
    for (const qint64 pause : pauses) {
        advance(pause - 1);
        EXPECT_EQ(writes->count(), expected);
        advance(1);
        ++expected;
        ASSERT_TRUE(QTest::qWaitFor([&] { return writes->count() == expected; }, 30000));
        if (expected <= 3) {
            ASSERT_TRUE(
                QTest::qWaitFor([&] { return handledFailures() == before + expected; }, 30000));
        }
    }
    ASSERT_TRUE(settled(*n));
    EXPECT_EQ(dataFile(), withTeams(1).encode());
}

TEST_F(NotifierTest, WritesQueuedBehindARunningOneMergeIntoTheNewestSnapshot) {
    auto n = loaded(60s);
    QList<QFuture<SaveOutcome>> done;
    for (qsizetype i = 1; i <= 4; ++i) {
        n->publish(withTeams(i));
        QFuture<SaveOutcome> written = n->writeNow();
        done.append(written);
    }
    // The first runs at once; the three behind it become one write of the last state.
    for (QFuture<SaveOutcome> &f : done) {
        ASSERT_TRUE(QTest::qWaitFor([&] { return f.isFinished(); }, 20000));
        EXPECT_TRUE(f.result().written());
    }
    EXPECT_EQ(writes->all(), (QList<QByteArray>{withTeams(1).encode(), withTeams(4).encode()}));

    // At quit the drain writes the newest state once, whatever waited.
    n->publish(withTeams(5));
    QFuture<SaveOutcome> running = n->writeNow();
    n->publish(withTeams(6));
    QFuture<SaveOutcome> waiting = n->writeNow();
    n->publish(withTeams(7));
    n->flushAndDrain();
    EXPECT_TRUE(running.isFinished() && running.result().written());
    EXPECT_TRUE(waiting.isFinished() && waiting.result().written());
    EXPECT_EQ(writes->all().mid(2),
              (QList<QByteArray>{withTeams(5).encode(), withTeams(7).encode()}));
    EXPECT_EQ(dataFile(), withTeams(7).encode());
}

TEST_F(NotifierTest, AMissingDataFileLoadsTheNewestTemporaryFileThatDecodes) {
    const QByteArray complete = withTeams(2).encode();
    const QByteArray partial = withTeams(3).encode().left(40);
    QDir().mkpath(root.path() + QStringLiteral("/Tessaly"));
    const auto put = [&](const QString &path, const QByteArray &bytes) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    };
    put(dataPath() + ".1700000000000001.tmp", complete);
    put(dataPath() + ".1700000000000002.tmp", partial);

    auto n = loaded(20ms);
    EXPECT_EQ(n->state().teams.size(), 2);
    // The partial one is kept aside; once the state is written back, the rest is stale.
    advance(20);
    ASSERT_TRUE(settled(*n));
    EXPECT_EQ(dataFile(), complete);
    const QString name = QString::fromLatin1(AppStateNotifier::kDataFileName);
    EXPECT_EQ(QDir(root.path() + "/Tessaly").entryList(QDir::Files, QDir::Name),
              (QStringList{name, name + ".1700000000000002.tmp.corrupt"}));
}

// The former product's data, read while this process did not hold the folder yet: the copy
// could not be written then, and the state loads from the former file where it stands, so the
// first save after the folder opens writes that data instead of an empty state over its path.
TEST_F(NotifierTest, TheFormerProductsDataReachesTheFileThoughItCouldNotBeCopiedAtTheLoad) {
    const QString former = root.path() + QStringLiteral("/Varnholt/") +
                           QString::fromLatin1(AppStateNotifier::kDataFileName);
    ASSERT_TRUE(QDir().mkpath(QFileInfo(former).absolutePath()));
    {
        QFile f(former);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(twoGameState().encode());
    }
    auto gate =
        std::make_shared<std::atomic<LocalStore::GateAnswer>>(LocalStore::GateAnswer::notNow);
    LocalStore gated = store();
    gated.setWriteGate([gate] { return gate->load(); });
    auto n = notifier(20ms, gated);
    n->build();
    QCoro::waitFor(n->whenLoaded());
    EXPECT_EQ(n->state().encode(), twoGameState().encode());
    EXPECT_FALSE(QFile::exists(dataPath()));

    gate->store(LocalStore::GateAnswer::open);
    advance(20);
    ASSERT_TRUE(settled(*n));
    EXPECT_EQ(AppState::decode(dataFile()).encode(), twoGameState().encode());
    QFile kept(former);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), twoGameState().encode());
}

// ---- the two guarantees around start and quit ----

TEST_F(NotifierTest, NothingIsWrittenBeforeTheLoadHasEndedAndEarlierRequestsRunAfterIt) {
    const AppState stored = twoGameState();
    putDataFile(stored.encode());
    auto n = notifier(60s);
    n->_save(); // before the load has even started
    n->build();
    // The state is still the empty one while the file is read on the worker.
    ASSERT_FALSE(n->isLoaded());
    emit qGuiApp->applicationStateChanged(Qt::ApplicationInactive);
    auto flushed = n->_saveNow();
    EXPECT_TRUE(n->isSavePending());
    EXPECT_EQ(writes->count(), 0);

    EXPECT_TRUE(QCoro::waitFor(std::move(flushed)).written());
    ASSERT_TRUE(n->isLoaded());
    ASSERT_TRUE(waitForWrites(2)); // the lifecycle flush, then the awaited write
    for (const QByteArray &text : writes->all()) EXPECT_EQ(text, stored.encode());
    EXPECT_EQ(dataFile(), stored.encode());
}

// A backup the coach restored over the data file while the application was open: the quit's
// write-back keeps it in a dated copy beside the file before replacing it, and says where.
TEST_F(NotifierTest, AQuitKeepsACopyOfADataFileThatAnotherWriterPutAtThePath) {
    auto n = loaded(60s);
    n->publish(withTeams(1));
    n->flushAndDrain();
    const QByteArray restored = withTeams(3).encode();
    {
        QFile backup(dataPath() + QStringLiteral(".copia"));
        ASSERT_TRUE(backup.open(QIODevice::WriteOnly));
        backup.write(restored);
    }
    ASSERT_EQ(::rename(QFile::encodeName(dataPath() + QStringLiteral(".copia")).constData(),
                       QFile::encodeName(dataPath()).constData()),
              0);
    n->publish(withTeams(2));
    n->prepareForQuit();
    n->flushAndDrain();
    EXPECT_TRUE(n->isStateOnDisk());
    EXPECT_EQ(dataFile(), withTeams(2).encode());
    const QStringList copies = store().replacedCopies();
    ASSERT_EQ(copies.size(), 1);
    QFile copy(copies.first());
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_EQ(copy.readAll(), restored);
    const QStringList told = logLinesStartingWith(QStringLiteral("AVISO: "));
    ASSERT_EQ(told.size(), 1);
    EXPECT_TRUE(told.first().contains(copies.first())) << told.first().toStdString();
}

// An older copy written into the very data file a save has just put in place, before the save
// has looked at the path again (`cp -p` of a backup over it: the same inode, older times): the
// save records the file it wrote, never the copy, so the quit writes the state back over it and
// the next run loads the teams and games the coach left.
TEST_F(NotifierTest, ACopyWrittenIntoTheFileRightAfterASaveIsWrittenOverAtTheQuit) {
    const AppState before = withTeams(1);
    AppState saved = withTeams(2);
    saved.games = {gameAgainst(5, 2, QStringLiteral("Tigres"))};
    AppState otherValues = saved;
    otherValues.teams[1].name = QStringLiteral("Time 9");
    otherValues.games[0].opponent = QStringLiteral("Touros");
    const struct {
        const char *name;
        QByteArray copy;
    } cases[] = {
        {"fewer bytes", before.encode()},
        {"the same size with other values", otherValues.encode()},
    };
    ASSERT_LT(cases[0].copy.size(), saved.encode().size());
    ASSERT_EQ(cases[1].copy.size(), saved.encode().size());
    const auto held = [](const AppState &s) {
        QStringList values;
        for (const Team &t : s.teams) values << QStringLiteral("time %1 %2").arg(t.id).arg(t.name);
        for (const Game &g : s.games)
            values << QStringLiteral("jogo %1 %2").arg(g.id).arg(g.opponent);
        return values.join(u'|').toStdString();
    };
    const QString fileName = QString::fromLatin1(AppStateNotifier::kDataFileName);
    int runs = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString folder = root.path() + QStringLiteral("/caso%1").arg(++runs);
        const QString path = folder + u'/' + fileName;
        const auto onDisk = [&path] {
            QFile f(path);
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        };
        LocalStore hooked(folder, fileName);
        const auto armed = std::make_shared<std::atomic<bool>>(false);
        hooked.setRenameFunction([armed, copy = c.copy](const QString &from, const QString &to,
                                                        LocalStore::Placement placement) {
            LocalStore::moveIntoPlace(from, to, placement);
            if (!armed->exchange(false)) return;
            EXPECT_TRUE(test::writeOlderCopyInto(to, copy));
        });
        auto n = notifier(60s, hooked);
        n->build();
        QCoro::waitFor(n->whenLoaded());
        n->publish(before);
        ASSERT_TRUE(QCoro::waitFor(n->_saveNow()).written());
        *armed = true;
        n->publish(saved);
        ASSERT_TRUE(QCoro::waitFor(n->_saveNow()).written());
        ASSERT_FALSE(*armed);
        ASSERT_EQ(onDisk(), c.copy) << "the copy is in the file";

        n->prepareForQuit();
        n->flushAndDrain();
        EXPECT_TRUE(n->isStateOnDisk());
        EXPECT_EQ(held(AppState::decode(onDisk())), held(saved));
        n.reset();
        auto next = notifier(60s, LocalStore(folder, fileName));
        next->build();
        QCoro::waitFor(next->whenLoaded());
        EXPECT_EQ(held(next->state()), held(saved));
    }
}

TEST_F(NotifierTest, QuittingWritesThePendingSaveAndDrainsTheQueue) {
    auto n = loaded(60s);
    n->publish(withTeams(1));
    n->_saveNow();
    n->publish(withTeams(2));
    ASSERT_TRUE(n->isSavePending());
    n->flushAndDrain(); // what aboutToQuit runs: no event loop turns after it
    EXPECT_FALSE(n->isSavePending());
    EXPECT_EQ(writes->all(), (QList<QByteArray>{withTeams(1).encode(), withTeams(2).encode()}));
    EXPECT_EQ(dataFile(), withTeams(2).encode());

    n->publish(withTeams(3));
    ASSERT_TRUE(QMetaObject::invokeMethod(qApp, "aboutToQuit", Qt::DirectConnection));
    EXPECT_EQ(dataFile(), withTeams(3).encode());

    n->publish(withTeams(4));
    n.reset(); // so does destroying the notifier
    EXPECT_EQ(dataFile(), withTeams(4).encode());
}

TEST_F(NotifierTest, TheDataFileLivesInTheApplicationSupportFolderUnderTheProductName) {
    const QString path = AppStateNotifier::defaultStore().filePath();
    EXPECT_TRUE(path.endsWith(QStringLiteral("/quorvel_data.json")));
    EXPECT_TRUE(path.contains(QStringLiteral("Tessaly")));
}

// ---- shared edits ----

TEST_F(NotifierTest, PruningKeepsTheNewestUnfinishedGamesAndClearsARemovedLiveGame) {
    AppState stored;
    stored.games = {game(1, 1, "in_progress", 300), game(2, 1, "in_progress", 100),
                    game(3, 1, "finished", 50), game(4, 1, "in_progress", 200)};
    stored.selectedGameId = 4;
    stored.currentPeriod = 2;
    stored.ourScore = 5;
    putDataFile(stored.encode());
    auto n = loaded(60s);
    ASSERT_EQ(n->state().games.size(), 2); // the load already keeps one

    AppState three = n->state();
    three.games.append(game(5, 1, "in_progress", 400));
    three.games.append(game(6, 1, "draft", 350));
    three.selectedGameId = 6;
    three.ourScore = 8;
    n->publish(three);
    n->flushAndDrain();

    QSignalSpy changed(n.get(), &AppStateNotifier::stateChanged);
    n->_pruneIncompleteGamesKeepingMax(1);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_FALSE(n->isSavePending());
    QList<qint64> ids;
    for (const Game &g : n->state().games) ids.append(g.id);
    EXPECT_EQ(ids, (QList<qint64>{3, 5}));
    EXPECT_EQ(n->state().selectedGameId, std::nullopt);
    EXPECT_EQ(n->state().ourScore, 0);

    n->_pruneIncompleteGamesKeepingMax(1); // nothing to remove: nothing published
    EXPECT_EQ(changed.count(), 1);
}

TEST(StateEdits, RemovingGamesTakesEverythingThatBelongsToThem) {
    const AppState before = twoGameState();
    const AppState s = removeGamesAndRelatedData(before, {20});
    ASSERT_EQ(s.games.size(), 1);
    EXPECT_EQ(s.games.at(0).id, 10);
    EXPECT_EQ(s.events.size(), 2);
    for (const GameEvent &e : s.events) EXPECT_EQ(e.gameId, 10);
    EXPECT_EQ(s.substitutions.size(), 1);
    EXPECT_EQ(s.opponentPlayers.size(), 1);
    EXPECT_EQ(s.opponentEvents.size(), 1);
    EXPECT_EQ(s.cachedStats.size(), 1);
    EXPECT_EQ(s.gameStarters.keys(), (QList<qint64>{10}));
    EXPECT_EQ(s.gameOpponentStatsEnabled.keys(), (QList<qint64>{10}));
    EXPECT_TRUE(s.gameOpponentStartersDefined.isEmpty());
    EXPECT_TRUE(s.opponentManualQuarterScores.isEmpty());
    EXPECT_EQ(s.gameCurrentPeriod.keys(), (QList<qint64>{10}));
    EXPECT_EQ(s.gameQuarterDurations.keys(), (QList<qint64>{10}));
    // Game id "20" reads tolerantly; an entry without a readable id stays.
    ASSERT_EQ(s.pendingSaves.size(), 2);
    EXPECT_EQ(s.pendingSaves.at(1).dump(), R"({"game":"broken"})");
    EXPECT_EQ(s.pendingGamePushes.size(), 2);
    // The selected game went: its clock resets, the selection is the caller's business.
    EXPECT_EQ(s.scoutTimerSeconds, 0);
    EXPECT_EQ(s.selectedGameId, 20);
    EXPECT_TRUE(s.teams.isSharedWith(before.teams));

    const AppState other = removeGamesAndRelatedData(before, {10});
    EXPECT_EQ(other.pendingGamePushes.size(), 1);
    EXPECT_EQ(other.pendingSaves.size(), 2);
    EXPECT_EQ(other.scoutTimerSeconds, 125);
    EXPECT_EQ(removeGamesAndRelatedData(before, {}).encode(), before.encode());
}
