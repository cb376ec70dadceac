// The merge of a download with the local state, and the rules of queue owners and sessions.
#include "core/app_state/app_state_notifier.h"
#include "core/app_state/sync_merge.h"
#include "support/run_task.h"
#include "sync_samples.h"

#include <QFileInfo>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QThreadPool>

#include <gtest/gtest.h>

using namespace tessaly;
using namespace tessaly::sync_samples;

namespace {

QList<qint64> idsOf(const auto &records) {
    QList<qint64> ids;
    for (const auto &r : records) ids.append(r.id);
    return ids;
}

QList<qint64> gameIdsOf(const auto &records) {
    QList<qint64> ids;
    for (const auto &r : records) ids.append(r.gameId);
    return ids;
}

bool anyFileExists(const QString &) { return true; }

const QString kCoach = QStringLiteral("coach@example.com");

// Local: game 10 in progress (also known to the server as finished), game 11 finished and
// queued, game 12 finished and not queued, game 13 finished and known to the server.
AppState localState() {
    AppState s;
    s.loggedIn = true;
    s.accountEmail = kCoach;
    s.teams = {team(1, QStringLiteral("Tigres local"))};
    s.players = {player(100, 1, QStringLiteral("Zé"), 7)};
    s.games = {game(10, 1, "in_progress"), game(11, 1, "finished"), game(12, 1, "finished"),
               game(13, 1, "finished")};
    s.events = {event(1, 10, 100, EventType::fg2Made)};
    s.substitutions = {substitution(1, 10, 1, 100, 101), substitution(2, 13, 1, 100, 101)};
    s.gameStarters.insert(10, {100});
    s.gameQuarterDurations.insert(10, PeriodMap{{1, 300}});
    s.opponentPlayers = {OpponentPlayer{1, 10, 4, std::nullopt}};
    s.gameOpponentStatsEnabled.insert(10, true);
    s.selectedGameId = 10;
    s.selectedTeamId = 1;
    s.currentPeriod = 2;
    s.ourScore = 2;
    s.cachedStats = {line(100, 11, 1), line(100, 13, 1)};
    s.pendingSaves = {parse(R"({"game":{"id":"11"},"stats":[]})")};
    s.teamLogos.insert(1, QStringLiteral("/fotos/tigres.png"));
    s.teamLogos.insert(2, QStringLiteral("/fotos/apagada.png"));
    s.playerAvatars.insert(100, QStringLiteral("/fotos/ze.png"));
    s.favoriteTeamIds = {2};
    s.localeCode = QStringLiteral("en");
    return s;
}

ServerDataState download() {
    ServerDataState d;
    d.teams = {team(1, QStringLiteral("Tigres")), team(2, QStringLiteral("Águias"))};
    d.players = {player(100, 1, QStringLiteral("Zé"), 7), player(101, 1, QStringLiteral("Ana"), 9)};
    d.games = {game(10, 1, "finished"), game(13, 1, "finished"), game(14, 2, "finished")};
    d.stats = {line(100, 13, 5), line(101, 14, 2)};
    d.gameStarters.insert(10, {101});
    d.gameStarters.insert(14, {101});
    d.substitutions = {substitution(7, 10, 1, 101, 100), substitution(8, 13, 2, 101, 100)};
    d.quarterDurations.insert(10, {{1, 999}});
    d.quarterDurations.insert(14, {{1, 480}});
    return d;
}

PushedRecords everythingPushed(const AppState &s) {
    PushedRecords p;
    for (const Team &t : s.teams) p.teams.insert(t.id);
    for (const Player &pl : s.players) p.players.insert(pl.id);
    return p;
}

} // namespace

TEST(SyncMerge, KeepsLocalUnfinishedWorkAndQueuedGames) {
    const AppState s = localState();
    const AppState m = mergeServerData(s, download(), everythingPushed(s), true, anyFileExists);

    // Server games not unfinished here, then the local unfinished one (the local copy wins),
    // then the finished game still queued; the finished game without a queue entry is gone.
    EXPECT_EQ(idsOf(m.games), (QList<qint64>{13, 14, 10, 11}));
    EXPECT_EQ(m.games[2].status, QStringLiteral("in_progress"));
    // Substitutions: local ones of games the server does not hold finished, then the server's.
    EXPECT_EQ(idsOf(m.substitutions), (QList<qint64>{1, 8}));
    // Starters and period durations of the local unfinished game stay local.
    EXPECT_EQ(m.gameStarters.value(10), (QList<qint64>{100}));
    EXPECT_EQ(m.gameStarters.value(14), (QList<qint64>{101}));
    EXPECT_EQ(m.gameQuarterDurations.value(10).value(1), 300);
    EXPECT_EQ(m.gameQuarterDurations.value(14).value(1), 480);
    // The server's lines first, then local lines the server lacks.
    ASSERT_EQ(m.cachedStats.size(), 3);
    EXPECT_EQ(m.cachedStats[0].fg2Made, 5);
    EXPECT_EQ(gameIdsOf(m.cachedStats), (QList<qint64>{13, 14, 11}));
    EXPECT_EQ(m.teams[0].name, QStringLiteral("Tigres"));
    EXPECT_EQ(idsOf(m.players), (QList<qint64>{100, 101}));
    // An unfinished game remains: its work and the selection stay.
    EXPECT_EQ(m.events.size(), 1);
    EXPECT_EQ(m.opponentPlayers.size(), 1);
    EXPECT_EQ(m.selectedGameId, 10);
    EXPECT_EQ(m.currentPeriod, 2);
    EXPECT_EQ(m.ourScore, 2);
    EXPECT_EQ(m.syncStatus, (SyncStatus{SyncPhase::done, 1.0, std::nullopt}));
    EXPECT_TRUE(m.loggedIn);
    EXPECT_EQ(m.accountEmail, kCoach);
    EXPECT_EQ(m.localeCode, QStringLiteral("en"));
    EXPECT_EQ(m.pendingSaves, s.pendingSaves);
}

TEST(SyncMerge, WithoutUnfinishedGamesTheGameWorkGoesAndATeamIsChosen) {
    AppState s = localState();
    s.games[0].status = QStringLiteral("finished");
    s.syncStatus = SyncStatus{SyncPhase::fetchingData, 0.8, sync_text::merging};
    s.syncFailed = true;

    struct Case {
        const char *name;
        std::optional<qint64> selected;
        IdSet favourites;
        std::optional<qint64> expected;
    };
    const Case cases[] = {
        {"kept selection", 1, {2}, 1},
        {"selection gone: the favourite", 77, {2}, 2},
        {"no favourite: the first team", std::nullopt, {}, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        AppState local = s;
        local.selectedTeamId = c.selected;
        local.favoriteTeamIds = c.favourites;
        const AppState m =
            mergeServerData(local, download(), everythingPushed(local), false, anyFileExists);
        EXPECT_EQ(m.selectedTeamId, c.expected);
        EXPECT_TRUE(m.events.isEmpty());
        EXPECT_TRUE(m.opponentPlayers.isEmpty());
        EXPECT_TRUE(m.gameOpponentStatsEnabled.isEmpty());
        EXPECT_FALSE(m.selectedGameId);
        EXPECT_EQ(m.currentPeriod, 1);
        EXPECT_EQ(m.ourScore, 0);
        EXPECT_FALSE(m.syncFailed);
        // Without progress the status is left as it was.
        EXPECT_EQ(m.syncStatus.phase, SyncPhase::fetchingData);
    }

    // No team anywhere: no selection.
    AppState bare;
    bare.selectedTeamId = 5;
    EXPECT_FALSE(mergeServerData(bare, ServerDataState{}, {}, false, anyFileExists).selectedTeamId);
}

TEST(SyncMerge, TeamsAndPlayersThatDidNotReachTheServerStay) {
    AppState s = localState();
    s.teams = {team(1, QStringLiteral("Tigres renomeado")), team(3, QStringLiteral("Novo")),
               team(4, QStringLiteral("Apagado noutro aparelho"))};
    s.players = {player(100, 1, QStringLiteral("Zé"), 7),
                 player(300, 3, QStringLiteral("Novato"), 1)};
    // Team 1 and 3 failed to go (time-out); team 4 went and is no longer on the server.
    PushedRecords pushed;
    pushed.teams = {4};
    pushed.players = {100};
    const AppState m = mergeServerData(s, download(), pushed, false, anyFileExists);
    EXPECT_EQ(idsOf(m.teams), (QList<qint64>{1, 2, 3}));
    EXPECT_EQ(m.teams[0].name, QStringLiteral("Tigres renomeado"));
    EXPECT_EQ(idsOf(m.players), (QList<qint64>{100, 101, 300}));
}

// Members this version does not read: a record of the download that takes a local record's
// place keeps the local one's, with the server's value where its row holds the same name, and
// stores no member that only the server sent.
TEST(SyncMerge, RecordsTakenFromTheServerKeepTheLocalUnknownMembers) {
    const auto members = [](const char *json) {
        UnknownMembers out;
        const Json object = parse(json);
        for (auto it = object.begin(); it != object.end(); ++it) out.add(it.key(), it.value());
        return out;
    };
    AppState s = localState();
    s.teams[0].unknownMembers = members(R"({"crestColor":{"primary":"#123","alt":[1,2.5]}})");
    s.players[0].unknownMembers = members(R"({"dominantHand":"esquerda"})");
    s.games[3].unknownMembers = members(R"({"arena":"local","periodScores":{"1":0},"ç":true})");
    s.substitutions[1].unknownMembers = members(R"({"motivo":"cansaço"})");
    s.cachedStats[1].unknownMembers = members(R"({"plusMinus":-4})");
    // Not on the server: kept as it is.
    s.cachedStats[0].unknownMembers = members(R"({"plusMinus":2})");

    ServerDataState d = download();
    d.games[1].unknownMembers = members(R"({"periodScores":{"1":9},"arena":"servidor"})");
    d.games[2].unknownMembers = members(R"({"periodScores":{"1":4}})");
    d.substitutions[1].id = 2; // the local substitution of game 13
    d.stats[1].unknownMembers = members(R"({"plusMinus":1})");

    const auto dump = [](const UnknownMembers &u) { return u.object().dump(); };
    const AppState m = mergeServerData(s, d, everythingPushed(s), false, anyFileExists);
    ASSERT_EQ(idsOf(m.teams), (QList<qint64>{1, 2}));
    EXPECT_EQ(m.teams[0].name, QStringLiteral("Tigres"));
    EXPECT_EQ(dump(m.teams[0].unknownMembers), dump(s.teams[0].unknownMembers));
    EXPECT_TRUE(m.teams[1].unknownMembers.isEmpty());
    ASSERT_EQ(idsOf(m.players), (QList<qint64>{100, 101}));
    EXPECT_EQ(dump(m.players[0].unknownMembers), R"({"dominantHand":"esquerda"})");
    ASSERT_EQ(idsOf(m.games), (QList<qint64>{13, 14, 10, 11}));
    EXPECT_EQ(dump(m.games[0].unknownMembers),
              R"({"arena":"servidor","periodScores":{"1":9},"ç":true})");
    EXPECT_TRUE(m.games[1].unknownMembers.isEmpty());
    ASSERT_EQ(idsOf(m.substitutions), (QList<qint64>{1, 2}));
    EXPECT_EQ(m.substitutions[1].period, 2);
    EXPECT_EQ(dump(m.substitutions[1].unknownMembers), R"({"motivo":"cansaço"})");
    ASSERT_EQ(gameIdsOf(m.cachedStats), (QList<qint64>{13, 14, 11}));
    EXPECT_EQ(m.cachedStats[0].fg2Made, 5);
    EXPECT_EQ(dump(m.cachedStats[0].unknownMembers), R"({"plusMinus":-4})");
    EXPECT_TRUE(m.cachedStats[1].unknownMembers.isEmpty());
    EXPECT_EQ(dump(m.cachedStats[2].unknownMembers), R"({"plusMinus":2})");
}

namespace {

class MergingNotifier : public AppStateNotifier {
public:
    using AppStateNotifier::AppStateNotifier;
    using AppStateNotifier::mergeDownload;
};

bool fileThere(const QString &path) { return !path.isEmpty() && QFileInfo::exists(path); }

} // namespace

// The merge runs on a worker from a copy of the state: a click recorded meanwhile must be in
// the merged state, which is then the merge of the state as it is when the merge ends.
TEST(SyncMerge, AChangeMadeWhileTheDownloadMergesIsKept) {
    QTemporaryDir dir;
    MergingNotifier notifier(LocalStore(dir.path(), QStringLiteral("data.json")));
    const AppState before = localState();
    notifier.publish(before);
    const PushedRecords pushed = everythingPushed(before);

    // Unchanged meanwhile: the worker's merge is the result.
    AppState merged = test::runTask(notifier.mergeDownload(download(), pushed, false));
    EXPECT_EQ(merged.encode(),
              mergeServerData(before, download(), pushed, false, fileThere).encode());

    // The worker is held until the click is in, so that the merge cannot end before it.
    QThreadPool *pool = QThreadPool::globalInstance();
    const int threads = pool->maxThreadCount();
    pool->setMaxThreadCount(1);
    QSemaphore held;
    pool->start([&held] { held.acquire(); });
    QCoro::Task<AppState> merging = notifier.mergeDownload(download(), pushed, false);
    AppState clicked = notifier.state();
    clicked.events.append(event(2, 10, 100, EventType::fg3Made));
    clicked.ourScore = 5;
    notifier.publish(clicked);
    held.release();
    merged = test::runTask(std::move(merging));
    pool->setMaxThreadCount(threads);
    EXPECT_EQ(merged.encode(),
              mergeServerData(clicked, download(), pushed, false, fileThere).encode());
    ASSERT_EQ(merged.events.size(), 2);
    EXPECT_EQ(merged.events.at(1).type, EventType::fg3Made);
    EXPECT_EQ(merged.ourScore, 5);
}

TEST(SyncMerge, PicturesWhoseFileIsGoneAreDropped) {
    const AppState s = localState();
    const auto exists = [](const QString &path) {
        return !path.contains(QStringLiteral("apagada"));
    };
    const AppState m = mergeServerData(s, download(), everythingPushed(s), false, exists);
    EXPECT_EQ(m.teamLogos.keys(), (QList<qint64>{1}));
    EXPECT_EQ(m.playerAvatars.keys(), (QList<qint64>{100}));
}

TEST(QueueOwners, OwnerStampsAndOtherAccounts) {
    const Json plain = parse(R"({"game":{"id":1}})");
    const Json stampedA = parse(R"({"game":{"id":2},"accountEmail":"a@x.com"})");
    const Json stampedEmpty = parse(R"({"game":{"id":3},"accountEmail":""})");

    struct Case {
        Json entry;
        std::optional<QString> account;
        bool other;
    };
    const Case cases[] = {
        {plain, QStringLiteral("b@x.com"), false},
        {plain, std::nullopt, false},
        {stampedA, QStringLiteral("a@x.com"), false},
        {stampedA, QStringLiteral("A@x.com"), true},
        {stampedA, std::nullopt, true},
        {stampedEmpty, QStringLiteral("b@x.com"), false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ownedByAnotherAccount(c.entry, c.account), c.other) << c.entry.dump();

    const QList<Json> stamped =
        stampPendingOwner({plain, stampedA, stampedEmpty}, QStringLiteral("b@x.com"));
    EXPECT_EQ(stamped[0], parse(R"({"game":{"id":1},"accountEmail":"b@x.com"})"));
    EXPECT_EQ(stamped[1], stampedA);
    EXPECT_EQ(stamped[2], stampedEmpty); // an empty stamp is never restamped
    EXPECT_EQ(stampPendingOwner({plain}, std::nullopt), QList<Json>{plain});
    EXPECT_EQ(stampPendingOwner({plain}, QString()), QList<Json>{plain});
}

TEST(QueueOwners, APassAppliesOnlyToTheEntriesItSent) {
    const Json a = parse(R"({"game":{"id":1}})");
    const Json b = parse(R"({"game":{"id":2}})");
    const Json c = parse(R"({"game":{"id":3}})");
    const Json later = parse(R"({"game":{"id":4}})");
    const Json bRefused = parse(R"({"game":{"id":2},"attempts":1,"lastError":"não"})");
    const QList<QueuePassOutcome> outcomes = {{QueuePassOutcome::remove, {}},
                                              {QueuePassOutcome::replace, bRefused},
                                              {QueuePassOutcome::keep, {}}};

    // The usual case: the entries that stay, then those queued meanwhile.
    EXPECT_EQ(applyQueuePass({a, b, c, later}, {a, b, c}, outcomes),
              (QList<Json>{bRefused, c, later}));
    // A team deletion took c away meanwhile; an account change stamped a (so it is not the
    // entry that was sent any more, and stays for its owner to send again).
    Json aStamped = a;
    aStamped["accountEmail"] = "a@x.com";
    EXPECT_EQ(applyQueuePass({aStamped, b, later}, {a, b, c}, outcomes),
              (QList<Json>{aStamped, bRefused, later}));
    // Two equal entries: each outcome applies to one of them, in order.
    EXPECT_EQ(applyQueuePass({a, a}, {a, a},
                             {{QueuePassOutcome::remove, {}}, {QueuePassOutcome::keep, {}}}),
              QList<Json>{a});
}

TEST(SessionStates, AnotherAccountAndLogoutKeepPreferencesAndQueues) {
    AppState s = localState();
    s.themePreset = QStringLiteral("light");
    s.scoutHapticsEnabled = false;
    s.pendingGamePushes = {parse(R"({"id":12,"accountEmail":"old@x.com"})")};
    s.syncFailed = true;

    const AppState b = stateForNewAccount(s, QStringLiteral("b@x.com"));
    EXPECT_TRUE(b.loggedIn);
    EXPECT_EQ(b.accountEmail, QStringLiteral("b@x.com"));
    EXPECT_EQ(b.localeCode, QStringLiteral("en"));
    EXPECT_EQ(b.themePreset, QStringLiteral("light"));
    EXPECT_FALSE(b.scoutHapticsEnabled);
    EXPECT_EQ(b.pendingSaves,
              (QList<Json>{
                  parse(R"({"game":{"id":"11"},"stats":[],"accountEmail":"coach@example.com"})")}));
    EXPECT_EQ(b.pendingGamePushes, s.pendingGamePushes);
    EXPECT_TRUE(b.teams.isEmpty());
    EXPECT_TRUE(b.games.isEmpty());
    EXPECT_TRUE(b.cachedStats.isEmpty());
    EXPECT_TRUE(b.teamLogos.isEmpty());
    EXPECT_TRUE(b.favoriteTeamIds.isEmpty());
    EXPECT_FALSE(b.selectedTeamId);
    EXPECT_FALSE(b.syncFailed);
    EXPECT_EQ(b.dataSchemaVersion, kCurrentDataSchemaVersion);

    const AppState out = stateAfterLogout(s);
    EXPECT_FALSE(out.loggedIn);
    EXPECT_EQ(out.accountEmail, kCoach);
    EXPECT_EQ(out.pendingSaves, s.pendingSaves); // unchanged: no stamp at logout
    EXPECT_EQ(out.themePreset, QStringLiteral("light"));
    EXPECT_TRUE(out.players.isEmpty());

    AppState empty = s;
    empty.pendingSaves = {};
    empty.pendingGamePushes = {};
    EXPECT_FALSE(stateAfterLogout(empty).accountEmail);
    empty.pendingGamePushes = {parse(R"({"id":12})")};
    EXPECT_EQ(stateAfterLogout(empty).accountEmail, kCoach);
}
