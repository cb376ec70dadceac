#pragma once

#include "core/app_context.h"
#include "core/app_state/app_state_notifier.h"
#include "core/auth/auth_service.h"
#include "presentation/kit/app_animations.h"
#include "presentation/kit/app_modal.h"
#include "presentation/kit/app_window.h"
#include "presentation/kit/user_feedback.h"
#include "support/run_task.h"
#include "support/test_context.h"

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace tessaly::test {

// A small season of the team "Leões": three finished games (two scouted, one walkover), a
// draft game, and a game that the rival team "Tigres" recorded against Leões.
struct Season {
    static constexpr qint64 leoes = 1, tigres = 2;
    static constexpr qint64 ana = 11, bia = 12, caio = 13, rival = 21;
    static constexpr qint64 g1 = 101, g2 = 102, wo = 103, draft = 104, rivalGame = 105;

    static Game game(qint64 id, qint64 team, const QString &opponent, QDate day,
                     std::optional<qint64> own, std::optional<qint64> other,
                     const QString &competition = QStringLiteral("Liga")) {
        Game g;
        g.id = id;
        g.teamId = team;
        g.opponent = opponent;
        g.date = DateTime::fromQDateTime(QDateTime(day, QTime(19, 0)));
        g.competition = competition;
        g.status = QStringLiteral("finished");
        g.ourScore = own;
        g.opponentScore = other;
        return g;
    }
    static PlayerGameStats line(qint64 game, qint64 player, qint64 fg2, qint64 fg2Miss, qint64 ast,
                                qint64 fouls = 0) {
        PlayerGameStats s;
        s.gameId = game;
        s.playerId = player;
        s.fg2Made = fg2;
        s.fg2Miss = fg2Miss;
        s.ast = ast;
        s.fouls = fouls;
        return s;
    }

    static AppState state(AppState base) {
        base.teams = {Team{leoes, QStringLiteral("Leões"), std::nullopt},
                      Team{tigres, QStringLiteral("Tigres"), std::nullopt}};
        Player a{ana, leoes, QStringLiteral("ana souza"), 7, std::nullopt};
        Player b{bia, leoes, QStringLiteral("bia"), 4, std::nullopt};
        Player c{caio, leoes, QStringLiteral("caio"), std::nullopt, std::nullopt};
        Player r{rival, tigres, QStringLiteral("rui"), 9, std::nullopt};
        base.players = {a, b, c, r};
        Game wo = game(Season::wo, leoes, QStringLiteral("Ursos"), QDate(2025, 3, 20), 20, 0,
                       QStringLiteral("Copa"));
        wo.woOurPlayers = 5;
        wo.woOpponentPlayers = 3;
        Game draftGame = game(draft, leoes, QStringLiteral("Panteras"), QDate(2025, 3, 25), 0, 0);
        draftGame.status = QStringLiteral("draft");
        base.games = {
            game(g1, leoes, QStringLiteral("Tigres"), QDate(2025, 3, 1), 30, 20),
            game(g2, leoes, QStringLiteral("Falcões"), QDate(2025, 3, 10), 18, 24), wo, draftGame,
            game(rivalGame, tigres, QStringLiteral("leões "), QDate(2025, 3, 15), 22, 22)};
        base.cachedStats = {line(g1, ana, 10, 5, 2),          line(g1, bia, 5, 5, 4, 3),
                            line(g2, ana, 6, 6, 1, 1),        line(g2, bia, 3, 7, 5, 2),
                            line(rivalGame, rival, 11, 2, 0), line(rivalGame, ana, 8, 4, 3)};
        return base;
    }
};

// A report screen pushed over a plain first page in a shown window, over a loaded state.
class ReportFixture : public ::testing::Test {
protected:
    void boot(const QString &serverUrl, QSize size = QSize(1280, 800)) {
        if (!m_saved) m_animations = appAnimationsEnabled();
        m_saved = true;
        setAppAnimationsEnabled(false);
        ctx = std::make_unique<TestContext>(serverUrl);
        notifier().build();
        runTask(notifier().whenLoaded());
        window = std::make_unique<AppWindow>();
        window->setThemePreset(AppThemePreset::darkBlue);
        window->resize(size);
        window->setFirstPage(new QWidget());
        window->show();
        settle();
    }
    void TearDown() override {
        window.reset();
        settle();
        ctx.reset();
        if (m_saved) setAppAnimationsEnabled(m_animations);
    }
    static void settle() {
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QApplication::processEvents();
        }
    }
    AppContext &context() { return *ctx->context; }
    AppStateNotifier &notifier() { return ctx->context->state(); }
    const AppState &state() { return notifier().state(); }
    template <typename T>
    T *topDialog() {
        const QList<AppModalRoute *> routes = window->openModals();
        if (routes.isEmpty()) return nullptr;
        return qobject_cast<T *>(routes.last()->dialog());
    }
    QString toastText() {
        AppToast *toast = currentAppToast(window.get());
        return toast ? toast->message() : QString();
    }

    std::unique_ptr<TestContext> ctx;
    std::unique_ptr<AppWindow> window;

private:
    bool m_animations = false;
    bool m_saved = false;
};

} // namespace tessaly::test
