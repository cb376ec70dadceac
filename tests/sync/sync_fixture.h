#pragma once

#include "core/app_state/app_state_notifier.h"
#include "core/auth/auth_service.h"
#include "core/net/http.h"
#include "core/platform/memory_credential_store.h"
#include "core/platform/settings_preferences.h"
#include "support/run_task.h"
#include "support/test_context.h"

#include <QDateTime>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace tessaly {

inline void PrintTo(const FinishResult &r, std::ostream *os) {
    *os << "(" << (r.success ? "true" : "false") << ", \"" << r.message.toStdString() << "\")";
}

} // namespace tessaly

namespace tessaly::test {

using namespace std::chrono_literals;

inline const QString kPassword = QStringLiteral("senha123");

// Ids no other test of the run uses: the server keys records by id across accounts.
inline qint64 freshId() {
    static qint64 next = QDateTime::currentMSecsSinceEpoch() * 1000;
    return next += 7;
}

// One installation of the application: its data folder, credential store and services.
class Device {
public:
    explicit Device(const QString &serverUrl, TimeLimits limits = {}) : t(serverUrl, limits) {
        boot();
    }

    AppContext &ctx() { return *t.context; }
    AppStateNotifier &notifier() { return ctx().state(); }
    const AppState &state() { return notifier().state(); }
    AuthService &auth() { return ctx().auth(); }

    // Restart of the application: whatever is unwritten is written, and a new process reads
    // the data file and the stored credential back. `whileStopped` edits the files between the
    // two runs, as a later version or a hand edit would: a run that ends writes back a data
    // file that is not the one it wrote.
    void restartApp(const std::function<void()> &whileStopped = {}) {
        notifier().flushAndDrain();
        if (whileStopped) {
            t.restart(whileStopped);
        } else {
            auto next = t.reopen();
            t.context = std::move(next);
        }
        boot();
    }

    void publish(AppState s) { notifier().publish(std::move(s)); }
    void sync(bool showProgress = false) { runTask(notifier().loadFromServer(showProgress)); }
    FinishResult finish() { return runTask(notifier().saveCurrentGameToServer()); }
    void logout() { runTask(notifier().logout()); }
    std::optional<QString> token() { return runTask(auth().getToken()); }

    // Counts the answers the client got for this path.
    int requestsTo(const QString &path) const { return m_paths.count(path); }
    void watchRequests() {
        m_paths.clear();
        QObject::disconnect(m_watching);
        m_watching =
            QObject::connect(&ctx().network(), &QNetworkAccessManager::finished, &ctx(),
                             [this](QNetworkReply *reply) { m_paths.append(reply->url().path()); });
    }

    TestContext t;

private:
    void boot() {
        notifier().build();
        runTask(notifier().whenLoaded());
    }
    QStringList m_paths;
    QMetaObject::Connection m_watching;
};

// The ids of a team with three players and one game scouted on it.
struct Seed {
    qint64 team = freshId();
    qint64 ze = freshId();
    qint64 ana = freshId();
    qint64 bia = freshId();
    qint64 game = freshId();
};

// A game of team "Tigres" against "Leões" (opponent points typed per period: 4 and 3) with
// events, a substitution, starters and period durations, as the scouting screen leaves it:
// Zé 2 points and an assist, Ana 3 points and a rebound, Bia 1 of 2 free throws.
inline AppState scoutedState(const AppState &base, const Seed &ids) {
    AppState s = base;
    s.teams.append(Team{ids.team, QStringLiteral("Tigres"), std::nullopt});
    s.players.append(Player{ids.ze, ids.team, QStringLiteral("Zé"), 7, std::nullopt});
    s.players.append(Player{ids.ana, ids.team, QStringLiteral("Ana"), 9, QStringLiteral("Ala")});
    s.players.append(Player{ids.bia, ids.team, QStringLiteral("Bia"), 11, std::nullopt});
    Game g;
    g.id = ids.game;
    g.teamId = ids.team;
    g.date = DateTime::fromMicrosSinceEpoch(1717000000000000, false);
    g.opponent = QStringLiteral("Leões");
    g.location = QStringLiteral("Ginásio Municipal");
    g.competition = QStringLiteral("Copa Regional");
    g.status = QStringLiteral("in_progress");
    s.games.append(g);
    s.selectedTeamId = ids.team;
    s.selectedGameId = ids.game;
    const auto ev = [&](EventType type, qint64 playerId, qint64 period) {
        s.events.append(
            GameEvent{s.events.size() + 1, ids.game, playerId, type, period, DateTime::now()});
    };
    ev(EventType::fg2Made, ids.ze, 1);
    ev(EventType::fg3Made, ids.ana, 1);
    ev(EventType::assist, ids.ze, 1);
    ev(EventType::ftMade, ids.bia, 2);
    ev(EventType::ftMiss, ids.bia, 2);
    ev(EventType::dreb, ids.ana, 2);
    s.substitutions.append(Substitution{1, ids.game, 2, ids.ze, ids.bia, DateTime::now()});
    s.gameStarters.insert(ids.game, {ids.ze, ids.ana});
    s.gameQuarterDurations.insert(ids.game, PeriodMap{{1, 600}, {2, 540}});
    s.opponentManualQuarterScores.insert(ids.game, PeriodMap{{1, 4}, {2, 3}});
    return s;
}

// A game with no events of its own whose opponent points were typed: 5 in period 1.
inline AppState withScoutlessGame(const AppState &base, qint64 teamId, qint64 gameId) {
    AppState s = base;
    Game g;
    g.id = gameId;
    g.teamId = teamId;
    g.date = DateTime::fromMicrosSinceEpoch(1717100000000000, false);
    g.opponent = QStringLiteral("Águias");
    g.status = QStringLiteral("in_progress");
    s.games.append(g);
    s.selectedGameId = gameId;
    s.opponentManualQuarterScores.insert(gameId, PeriodMap{{1, 5}});
    return s;
}

// Looks at the server's side of an account over plain HTTP, apart from any device.
class ServerView {
public:
    explicit ServerView(const QString &url)
        : m_config(url), m_prefs(m_dir.filePath(QStringLiteral("view.ini"))),
          m_auth(m_config, &m_network, &m_credentials, &m_prefs), m_http(m_config, &m_network) {}

    // GET /api/data of that account, as the server wrote it.
    Json data(const QString &email) {
        const AuthResult r = runTask(m_auth.login(email, kPassword, false));
        EXPECT_TRUE(r.success) << r.error.value_or(QString()).toStdString();
        HttpRequest request;
        request.path = QStringLiteral("/api/data");
        request.bearerToken = m_auth.memoryToken();
        const HttpResponse answer = runTask(m_http.send(request));
        EXPECT_EQ(answer.status, 200);
        return answer.jsonObject().value_or(Json::object());
    }

    static const Json *gameIn(const Json &data, qint64 id) {
        for (const Json &g : data["games"])
            if (g["id"] == id) return &g;
        return nullptr;
    }
    static Json linesOf(const Json &data, qint64 gameId) {
        Json lines = Json::array();
        for (const Json &l : data["stats"])
            if (l["gameId"] == gameId) lines.push_back(l);
        return lines;
    }

private:
    QTemporaryDir m_dir;
    ServerConfig m_config;
    QNetworkAccessManager m_network;
    MemoryCredentialStore m_credentials;
    SettingsPreferences m_prefs;
    AuthService m_auth;
    HttpClient m_http;
};

} // namespace tessaly::test
