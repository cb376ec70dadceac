// The client services against a real tessaly-server over HTTP on 127.0.0.1.
#include "core/net/errors.h"
#include "core/platform/os_platform.h"
#include "core/server/realtime_sync.h"
#include "core/server/server_data_service.h"
#include "core/update/update_check.h"
#include "net/general_failure_of.h"
#include "net_fixture.h"
#include "support/server_process.h"
#include "support/state_samples.h"

#include <QCryptographicHash>
#include <QFile>

namespace tessaly::test {
namespace {

// Fixture for tests against a live server: one server process serves the whole suite, while each
// test gets its own network manager, temporary directory, in-memory credential store and services.
class Live : public ::testing::Test {
protected:
    // The server starts once per suite and keeps its accounts between tests, which is why every
    // test signs up with a new address from uniqueEmail.
    static void SetUpTestSuite() { server = std::make_unique<ServerProcess>(); }
    static void TearDownTestSuite() { server.reset(); }

    // Every test starts from a state with no session in memory.
    Live() { restartApp(); }

    // A fresh process of the application: same stores, nothing in memory.
    void restartApp() {
        // The services are torn down before prefs is replaced. sync and data hold auth.get(), and
        // auth holds prefs.get(), so each is reset before whatever it points at.
        sync.reset();
        data.reset();
        auth.reset();
        // The settings file lives in the fixture's directory and credentials is a member, so both
        // outlast a restart. Only the services' memory is lost, as it would be in a new process.
        prefs = std::make_unique<SettingsPreferences>(dir.filePath(QStringLiteral("prefs.ini")));
        auth = std::make_unique<AuthService>(config(), &network, &credentials, prefs.get());
        data = std::make_unique<ServerDataService>(config(), &network, auth.get());
        sync = std::make_unique<RealtimeSync>(config(), &network, auth.get());
    }

    // Built on every call from the shared server's base URL; it is valid only while the suite's
    // server exists.
    static ServerConfig config() { return ServerConfig(server->baseUrl()); }

    static QString uniqueEmail() {
        static int counter = 0;
        return QStringLiteral("treinador%1@exemplo.com").arg(++counter);
    }

    // Registers and confirms an account through the client; the client then holds its token.
    QString signUp(const QString &password = QStringLiteral("senha123")) {
        const QString email = uniqueEmail();
        // Registration alone gives no session; the test expects it to ask for verification.
        const AuthResult reg = runTask(auth->registerAccount(email, password));
        EXPECT_TRUE(reg.success && reg.requiresVerification);
        const AuthResult ok = runTask(
            auth->verifyEmail(email, server->lastCode(QStringLiteral("verification"), email)));
        EXPECT_TRUE(ok.success) << ok.error.value_or(QString()).toStdString();
        return email;
    }

    // Shared by every fixture instance; set and cleared only by the suite hooks.
    static inline std::unique_ptr<ServerProcess> server;
    QNetworkAccessManager network;
    QTemporaryDir dir;
    MemoryCredentialStore credentials;
    std::unique_ptr<SettingsPreferences> prefs;
    std::unique_ptr<AuthService> auth;
    std::unique_ptr<ServerDataService> data;
    std::unique_ptr<RealtimeSync> sync;
};

TEST_F(Live, AccountRoad) {
    const QString email = uniqueEmail();
    // The typed form has surrounding spaces and capitals. The client is expected to trim and
    // lowercase it, so every result below reports the plain address.
    const QString typed = QStringLiteral("  ") + email.toUpper() + QStringLiteral(" ");

    const AuthResult reg = runTask(auth->registerAccount(typed, QStringLiteral("senha123")));
    EXPECT_TRUE(reg.success);
    EXPECT_TRUE(reg.requiresVerification);
    EXPECT_EQ(reg.email, email);
    // An unconfirmed registration leaves no token behind.
    EXPECT_FALSE(runTask(auth->getToken()).has_value());

    // The same address with another password is refused as already registered.
    const AuthResult again = runTask(auth->registerAccount(email, QStringLiteral("outra123")));
    EXPECT_FALSE(again.success);
    EXPECT_EQ(again.error, QStringLiteral("Este e-mail já está cadastrado. Faça login."));

    // Signing in before confirming asks for the code (and keeps the remember-me choice).
    const AuthResult early = runTask(auth->login(typed, QStringLiteral("senha123"), false));
    EXPECT_FALSE(early.success);
    EXPECT_TRUE(early.requiresVerification);
    EXPECT_EQ(early.email, email);
    // Even a refused login records the remember-me choice passed to it, here false.
    EXPECT_FALSE(auth->loadRememberMe().rememberMe);

    const AuthResult wrongCode = runTask(auth->verifyEmail(email, QStringLiteral("000000")));
    EXPECT_FALSE(wrongCode.success);
    EXPECT_TRUE(wrongCode.error.has_value());
    // A failed code on an unconfirmed account does not report it as already verified.
    EXPECT_FALSE(wrongCode.alreadyVerified);

    const QString code = server->lastCode(QStringLiteral("verification"), email);
    ASSERT_EQ(code.size(), 6);
    // Both the address and the code carry stray whitespace, and verification still succeeds.
    const AuthResult verified = runTask(auth->verifyEmail(typed, QStringLiteral(" ") + code));
    EXPECT_TRUE(verified.success);
    EXPECT_EQ(verified.email, email);
    const auto token = runTask(auth->getToken());
    ASSERT_TRUE(token.has_value());
    // The answer is optional: true here, false for a rejected token (see
    // AnInvalidSessionIsUnauthenticatedEverywhere).
    EXPECT_EQ(runTask(data->sessionStillValid()), std::optional<bool>(true));
    // Remember-me was off at the login, so the token did not reach the credential store.
    EXPECT_FALSE(credentials.contains(QString::fromLatin1(AuthService::kTokenKey)));

    // Confirming twice is reported through alreadyVerified, not as a success.
    const AuthResult twice = runTask(auth->verifyEmail(email, code));
    EXPECT_TRUE(twice.alreadyVerified);
    EXPECT_FALSE(twice.success);

    const AuthResult wrongPassword = runTask(auth->login(email, QStringLiteral("errada1"), true));
    EXPECT_FALSE(wrongPassword.success);
    // A wrong password on a confirmed account is a plain failure, with no request for a code.
    EXPECT_FALSE(wrongPassword.requiresVerification);
    EXPECT_EQ(wrongPassword.error, QStringLiteral("E-mail ou senha incorretos."));

    const AuthResult in = runTask(auth->login(typed, QStringLiteral("senha123"), true));
    EXPECT_TRUE(in.success);
    EXPECT_EQ(in.email, email);
    EXPECT_EQ(auth->loadRememberMe().lastEmail, email);
    // Only what the login stored survives the restart: the token comes back from the stores, and
    // it is the new token from this login, not the one from verification.
    restartApp();
    const auto remembered = runTask(auth->getToken());
    ASSERT_TRUE(remembered.has_value());
    EXPECT_NE(remembered, token);
    EXPECT_EQ(runTask(data->sessionStillValid()), std::optional<bool>(true));

    const AuthResult unknown =
        runTask(auth->resendVerification(QStringLiteral("ninguem@exemplo.com")));
    EXPECT_FALSE(unknown.success);
    EXPECT_EQ(unknown.error, QStringLiteral("Nenhuma conta com este e-mail."));
}

TEST_F(Live, WriteThroughDeletesAndDownload) {
    // Record ids are chosen by the client. The pushes below are ordered so that each team exists
    // before its players and game.
    signUp();
    runTask(sync->pushTeam(Team{1001, QStringLiteral("Leões"), std::nullopt}));
    runTask(sync->pushTeam(Team{1002, QStringLiteral("Tigres"), QStringLiteral("Sub-17")}));
    runTask(
        sync->pushPlayer(Player{2001, 1001, QStringLiteral("Ana"), 7, QStringLiteral("Armadora")}));
    runTask(
        sync->pushPlayer(Player{2002, 1001, QStringLiteral("Bia"), std::nullopt, std::nullopt}));
    runTask(sync->pushPlayer(Player{2003, 1002, QStringLiteral("Cris"), 4, std::nullopt}));
    Game game = samples::gameAgainst(3001, 1002, QStringLiteral("Águias"));
    game.date = *DateTime::parse(QStringLiteral("2024-05-01T20:00:00.000"));
    game.competition = QStringLiteral("Liga");
    runTask(sync->pushGame(game));
    // The same POST changes a record.
    runTask(sync->pushPlayer(Player{2002, 1001, QStringLiteral("Bia Souza"), 12, std::nullopt}));

    // The index checks assume the fetch lists records by id: teams[1] is 1002 and players[1] is
    // 2002.
    ServerDataState s = runTask(data->fetch());
    ASSERT_EQ(s.teams.size(), 2);
    EXPECT_EQ(s.teams[1].description, QStringLiteral("Sub-17"));
    ASSERT_EQ(s.players.size(), 3);
    EXPECT_EQ(s.players[1].nickname, QStringLiteral("Bia Souza"));
    EXPECT_EQ(s.players[1].jerseyNumber, 12);
    ASSERT_EQ(s.games.size(), 1);
    // A game pushed on its own, without statistics, is still in progress.
    EXPECT_EQ(s.games[0].status, QStringLiteral("in_progress"));
    EXPECT_EQ(s.games[0].competition, QStringLiteral("Liga"));
    EXPECT_EQ(s.games[0].date, game.date);

    runTask(sync->deletePlayer(2001));
    // Deleting team 1002 takes its player 2003 and game 3001 with it. Only 2002 is left, because
    // 2001 was deleted on the line before.
    runTask(sync->deleteTeam(1002));
    s = runTask(data->fetch());
    ASSERT_EQ(s.teams.size(), 1);
    EXPECT_EQ(s.teams[0].id, 1001);
    ASSERT_EQ(s.players.size(), 1);
    EXPECT_EQ(s.players[0].id, 2002);
    EXPECT_TRUE(s.games.isEmpty());

    // A second delete fails with the server's message. generalFailureOf turns any other outcome
    // into a marker string, so a mismatch shows what happened instead.
    EXPECT_EQ(generalFailureOf([&] { runTask(sync->deleteTeam(1002)); }),
              QStringLiteral("Time não encontrado."));

    // Another account neither sees nor touches these records.
    runTask(auth->clearSession());
    signUp();
    EXPECT_TRUE(runTask(data->fetch()).teams.isEmpty());
    EXPECT_EQ(generalFailureOf([&] {
                  // Ids are shared across accounts: reusing another account's team id is refused
                  // rather than creating a copy.
                  runTask(sync->pushTeam(Team{1001, QStringLiteral("Roubo"), {}}));
              }),
              QStringLiteral("Este time pertence a outra conta."));
}

TEST_F(Live, FinishedGameWithStatistics) {
    signUp();
    runTask(sync->pushTeam(Team{11, QStringLiteral("Leões"), std::nullopt}));
    runTask(sync->pushPlayer(Player{21, 11, QStringLiteral("Ana"), 7, std::nullopt}));
    runTask(sync->pushPlayer(Player{22, 11, QStringLiteral("Bia"), 8, std::nullopt}));
    // notes is given here, and the fetch below returns it as the game's competition.
    const Json game = {
        {"id", 31},
        {"teamId", 11},
        {"date", "2024-06-01T18:00:00.000"},
        {"opponent", "Tigres"},
        {"location", nullptr},
        {"notes", "Copa"},
        {"ourScore", 7},
        {"opponentScore", 3},
        {"periodScores", {{"1", {{"our", 5}, {"opp", 3}}}, {"2", {{"our", 2}, {"opp", 0}}}}}};
    // The first line is worth 2 × 2 + 1 = 5 points, which the points() check below expects.
    const Json stats = Json::array({
        Json{{"playerId", 21},
             {"gameId", 31},
             {"nicknameSnapshot", "Ana"},
             {"didPlay", true},
             {"fg2Made", 2},
             {"ftMade", 1},
             {"ast", 3}},
        Json{{"playerId", 22},
             {"gameId", 31},
             {"nicknameSnapshot", "Bia"},
             {"didPlay", true},
             {"fg2Made", 1},
             {"fg3Miss", 2}},
    });
    const Json subs =
        Json::array({Json{{"id", 1}, {"period", 2}, {"playerOutId", 21}, {"playerInId", 22}}});
    // The arguments after the statistics are the starters, the substitutions and seconds per
    // period keyed by period number. They come back as gameStarters {31: [21]} and
    // quarterDurations {31: {1: 600, 2: 580}}.
    const SaveGameResult saved = runTask(sync->saveGameWithStats(
        game, stats, Json::array({21}), subs, Json{{"1", 600}, {"2", 580}}));
    EXPECT_TRUE(saved.ok) << saved.error.toStdString();

    const ServerDataState s = runTask(data->fetch());
    ASSERT_EQ(s.games.size(), 1);
    // Saving with statistics marks the game finished.
    EXPECT_EQ(s.games[0].status, QStringLiteral("finished"));
    EXPECT_EQ(s.games[0].ourScore, 7);
    EXPECT_EQ(s.games[0].opponentScore, 3);
    EXPECT_EQ(s.games[0].competition, QStringLiteral("Copa"));
    ASSERT_EQ(s.stats.size(), 2);
    EXPECT_EQ(s.stats[0].playerId, 21);
    EXPECT_EQ(s.stats[0].fg2Made, 2);
    EXPECT_EQ(s.stats[0].ast, 3);
    EXPECT_EQ(s.stats[0].points(), 5);
    EXPECT_TRUE(s.stats[0].didPlay);
    EXPECT_EQ(s.stats[1].fg3Miss, 2);
    EXPECT_EQ(s.stats[1].nicknameSnapshot, QStringLiteral("Bia"));
    EXPECT_EQ(s.gameStarters, (QMap<qint64, QList<qint64>>{{31, {21}}}));
    ASSERT_EQ(s.substitutions.size(), 1);
    EXPECT_EQ(s.substitutions[0].gameId, 31);
    EXPECT_EQ(s.substitutions[0].playerInId, 22);
    EXPECT_EQ(s.quarterDurations, (QMap<qint64, QMap<qint64, qint64>>{{31, {{1, 600}, {2, 580}}}}));

    // A refusal is a result, not an exception.
    const Json foreignLine = Json::array({Json{{"playerId", 21}, {"gameId", 99}}});
    // The statistics line names game 99 while the game is 31, so the server refuses it and the
    // result carries the error.
    const SaveGameResult refused = runTask(sync->saveGameWithStats(game, foreignLine, {}, {}, {}));
    EXPECT_FALSE(refused.ok);
    EXPECT_FALSE(refused.error.isEmpty());
}

TEST_F(Live, AnInvalidSessionIsUnauthenticatedEverywhere) {
    // A token the server cannot accept, stored without remember-me.
    runTask(auth->saveToken(QStringLiteral("nao-e-um-token"), QStringLiteral("x@y.z"), false));
    EXPECT_THROW(runTask(data->fetch()), UnauthenticatedException);
    EXPECT_THROW(runTask(sync->pushTeam(Team{1, QStringLiteral("A"), {}})),
                 UnauthenticatedException);
    // Even a save built from empty payloads meets the session check first.
    EXPECT_THROW(runTask(sync->saveGameWithStats(Json::object(), Json::array(), {}, {}, {})),
                 UnauthenticatedException);
    // A rejected token gives false rather than an exception.
    EXPECT_EQ(runTask(data->sessionStillValid()), std::optional<bool>(false));

    signUp();
    // After deleting the account, the token the client still holds is rejected.
    runTask(sync->deleteAccount());
    EXPECT_THROW(runTask(data->fetch()), UnauthenticatedException);
}

TEST_F(Live, PasswordChangeAndReset) {
    const QString email = signUp(QStringLiteral("senha123"));
    const auto before = runTask(auth->getToken());

    const PasswordResult wrong =
        runTask(data->changePassword(QStringLiteral("errada1"), QStringLiteral("nova1234")));
    EXPECT_FALSE(wrong.ok);
    EXPECT_EQ(wrong.message, QStringLiteral("Senha atual incorreta."));

    const PasswordResult changed =
        runTask(data->changePassword(QStringLiteral("senha123"), QStringLiteral("nova1234")));
    EXPECT_TRUE(changed.ok) << changed.message.toStdString();
    // Changing the password issues a new token, which the client keeps in place of the old one.
    const auto after = runTask(auth->getToken());
    ASSERT_TRUE(after.has_value());
    EXPECT_NE(after, before);
    EXPECT_NO_THROW(runTask(data->fetch())); // the session goes on under the new token
    EXPECT_TRUE(runTask(auth->login(email, QStringLiteral("nova1234"), true)).success);

    // Reset with the e-mail typed in another case: accounts are keyed by the normalised form.
    const PasswordResult asked =
        runTask(data->requestPasswordReset(QStringLiteral(" ") + email.toUpper()));
    EXPECT_TRUE(asked.ok) << asked.message.toStdString();
    const QString code = server->lastCode(QStringLiteral("reset"), email);
    ASSERT_EQ(code.size(), 6);
    const PasswordResult badCode = runTask(
        data->confirmPasswordReset(email, QStringLiteral("000000"), QStringLiteral("terceira1")));
    EXPECT_FALSE(badCode.ok);
    const PasswordResult reset =
        runTask(data->confirmPasswordReset(email.toUpper(), code, QStringLiteral("terceira1")));
    EXPECT_TRUE(reset.ok) << reset.message.toStdString();
    // The reset replaces the changed password, so the previous one stops working.
    EXPECT_FALSE(runTask(auth->login(email, QStringLiteral("nova1234"), true)).success);
    EXPECT_TRUE(runTask(auth->login(email, QStringLiteral("terceira1"), true)).success);

    const PasswordResult nobody =
        runTask(data->requestPasswordReset(QStringLiteral("ninguem@exemplo.com")));
    EXPECT_FALSE(nobody.ok);
    EXPECT_EQ(nobody.message, QStringLiteral("Nenhuma conta com este e-mail."));
}

TEST_F(Live, HealthAndNoUpdateOffered) {
    // The suite's server runs without an update directory, so it offers no update for the current
    // version.
    EXPECT_TRUE(runTask(checkServerHealth(config(), &network)));
    EXPECT_FALSE(
        runTask(checkForUpdate(config(), &network, loadAppVersion(), osPlatformKey())).has_value());
}

// This test needs a server started with its own update directory, so it runs its own process
// instead of the suite's.
TEST(LiveUpdate, VersionAnswerOffersTheNewerPackage) {
    QTemporaryDir updates;
    // Only the package's bytes matter: the answer must carry their SHA-256.
    const QByteArray package =
        QByteArrayLiteral("PK\x05\x06 not really a zip, but bytes to digest");
    {
        QFile zip(updates.filePath(QStringLiteral("tessaly.zip")));
        ASSERT_TRUE(zip.open(QIODevice::WriteOnly));
        zip.write(package);
        QFile meta(updates.filePath(QStringLiteral("version.json")));
        ASSERT_TRUE(meta.open(QIODevice::WriteOnly));
        // The empty note is expected to be dropped, leaving two notes.
        meta.write(R"({"version": "99.1.0", "notes": ["Relatórios novos", "", "Correções"]})");
    }
    ServerProcess server({QStringLiteral("--update-dir"), updates.path()});
    QNetworkAccessManager network;
    const ServerConfig config(server.baseUrl());

    const auto info = runTask(checkForUpdate(config, &network, loadAppVersion(), osPlatformKey()));
    ASSERT_TRUE(info.has_value());
    EXPECT_EQ(info->version, QStringLiteral("99.1.0"));
    EXPECT_EQ(info->notes,
              (QStringList{QStringLiteral("Relatórios novos"), QStringLiteral("Correções")}));
    EXPECT_EQ(
        info->sha256,
        QString::fromLatin1(QCryptographicHash::hash(package, QCryptographicHash::Sha256).toHex()));
    // The download link points to the server that answered.
    EXPECT_TRUE(info->url.startsWith(server.baseUrl())) << info->url.toStdString();

    // Being at the offered version already means no update is offered.
    EXPECT_FALSE(
        runTask(checkForUpdate(config, &network, QStringLiteral("99.1.0"), osPlatformKey()))
            .has_value());
}

} // namespace
} // namespace tessaly::test
