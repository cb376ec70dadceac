// Closing periods and finishing a game through the scouting dialogs, against tessaly-server:
// sent when it answers, kept and sent at the next synchronisation when it does not.
#include "game/game_fixture.h"

#include "core/platform/share_or_print.h"
#include "core/server/server_data_service.h"
#include "documents/pdf_reader.h"
#include "presentation/kit/app_text.h"
#include "presentation/scout/logic/game_summary.h"
#include "presentation/scout/scout_game_dialogs.h"
#include "presentation/scout/scout_screen.h"
#include "support/capturing_share.h"

using namespace tessaly;
using namespace tessaly::test;

namespace {

class ScoutFinish : public GameScreenTest {
protected:
    // Creates the team "Leões" and a game against "Tigres", then records a made three and an
    // assist for the first player in state. That gives the 3 × 0 score that finish() passes, and
    // the single stat line that the online test reads back from the server.
    qint64 startGame() {
        const qint64 team = addTeam(QStringLiteral("Leões"));
        notifier().createGame(std::nullopt, DateTime::now(), std::nullopt, QStringLiteral("Tigres"),
                              team);
        // Dereferences the selected id right after createGame, so createGame must have selected
        // the new game by the time it returns.
        const qint64 game = *state().selectedGameId;
        // players.first() must exist, so the team added above has to leave at least one player in
        // state.
        const qint64 ana = state().players.first().id;
        notifier().addEvent(EventType::fg3Made, ana);
        notifier().addEvent(EventType::assist, ana);
        return game;
    }
    QString text(QWidget *parent, const QString &name) {
        auto *t = child<AppText>(parent, name);
        return t ? t->text() : QStringLiteral("<none>");
    }
    // Runs the finish as the screen would and answers its dialogs.
    bool finish(qint64 game, bool confirm = true) {
        // Stays empty until the coroutine returns, so the wait below can tell "not finished yet"
        // apart from "returned false".
        std::optional<bool> finished;
        auto run = [&]() -> QCoro::Task<> {
            // The 3, 0 and 1 are the scores and the saved-period count that the finish line shows
            // as "3 × 0 · 1 período salvo".
            QCoro::Task<bool> t = finishScoutedGame(firstPage, *ctx->context, game, 3, 0, 1);
            finished = co_await t;
        };
        QCoro::Task<> running = run();
        // The finish question must be the first dialog that finishScoutedGame opens.
        QWidget *d = dialog(QStringLiteral("finishDialog"));
        EXPECT_NE(d, nullptr);
        EXPECT_EQ(text(d, QStringLiteral("finishLine")),
                  QStringLiteral("Placar final: 3 × 0 · 1 período salvo"));
        // confirm=false answers "no". The online test shows that this makes finish() return false
        // and leaves the game unfinished.
        tap(child(d, confirm ? QStringLiteral("answerYes") : QStringLiteral("answerNo")));
        // Only a confirmed finish goes on to the scoresheet offer, and "sumulaLater" declines the
        // PDF so the coroutine can complete.
        if (confirm) {
            offer = dialog(QStringLiteral("sumulaOffer"));
            EXPECT_NE(offer, nullptr);
            tap(child(offer, QStringLiteral("sumulaLater")));
        }
        // Waits up to 20 seconds because the save is asynchronous; value_or(false) turns a timeout
        // into a false result after the expectation has already failed.
        EXPECT_TRUE(QTest::qWaitFor([&] { return finished.has_value(); }, 20000));
        return finished.value_or(false);
    }
    // The last scoresheet offer found by finish(); it stays null when the finish was declined.
    QWidget *offer = nullptr;
};

TEST_F(ScoutFinish, OnlineTheServerHoldsTheGameAndItsLines) {
    const qint64 game = startGame();
    // Declining first leaves the game open, so the same game can be finished right after.
    EXPECT_FALSE(finish(game, false));
    EXPECT_FALSE(state().games.first().isFinished());

    EXPECT_TRUE(finish(game));
    EXPECT_EQ(state().games.first().status, QStringLiteral("finished"));
    // An empty queue is what tells the online path from the offline one, where one save waits.
    EXPECT_TRUE(state().pendingSaves.isEmpty());
    EXPECT_EQ(state().scoutTimerSeconds, 0);
    // Reads back what the server holds, proving that the game and its stat line were sent and not
    // only kept in local state.
    const ServerDataState data = runTask(ctx->context->serverData().fetch());
    ASSERT_EQ(data.games.size(), 1);
    EXPECT_EQ(data.games.first().id, game);
    EXPECT_EQ(data.games.first().ourScore, 3);
    ASSERT_FALSE(data.stats.isEmpty());
    EXPECT_EQ(data.stats.first().fg3Made, 1);
    EXPECT_EQ(data.stats.first().ast, 1);
}

TEST_F(ScoutFinish, OfflineTheGameWaitsAndIsSentAtTheNextSynchronisation) {
    const qint64 game = startGame();
    // With the server stopped, the finish must take the local-save path; dropToast clears earlier
    // messages so toastAfter sees only this finish's message.
    server->stop();
    dropToast();
    std::optional<bool> finished;
    auto run = [&]() -> QCoro::Task<> {
        QCoro::Task<bool> t = finishScoutedGame(firstPage, *ctx->context, game, 3, 0, 1);
        finished = co_await t;
    };
    QCoro::Task<> running = run();
    // Answers the question directly instead of through finish(), because here the offer is
    // exported rather than declined.
    tap(child(dialog(QStringLiteral("finishDialog")), QStringLiteral("answerYes")));
    QWidget *d = dialog(QStringLiteral("sumulaOffer"));
    ASSERT_NE(d, nullptr);
    // Never "sent" when it was kept here.
    EXPECT_EQ(
        toastAfter(),
        QStringLiteral("Jogo salvo localmente. Será enviado ao servidor quando você reconectar."));
    // Collects every AppText in the offer, because the title and sentence are checked by their
    // text and not by object name.
    const QList<AppText *> title = d->findChildren<AppText *>();
    QStringList texts;
    for (AppText *t : title) texts.append(t->text());
    EXPECT_TRUE(texts.contains(QStringLiteral("Jogo salvo!")));
    EXPECT_TRUE(texts.contains(QStringLiteral("O jogo está guardado neste aparelho e sobe assim "
                                              "que você reconectar. Quer a súmula em PDF?")));

    // The offered scoresheet is drawn and handed to the share layer even while offline.
    auto share = std::make_unique<CapturingShare>();
    // Keeps a raw pointer before ownership moves into the context, so the captured call can still
    // be read afterwards.
    CapturingShare *captured = share.get();
    ctx->context->setShareOrPrint(std::move(share));
    dropToast();
    tap(child(d, QStringLiteral("sumulaExport")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return captured->calls > 0; }, 20000));
    // "%PDF" is the PDF file header, so real PDF bytes reached the share layer.
    EXPECT_TRUE(captured->bytes.startsWith("%PDF"));
    EXPECT_TRUE(captured->fileName.startsWith(QStringLiteral("sumula_")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished.has_value(); }, 20000));
    // Even offline the finish reports success, because the game was kept locally.
    EXPECT_TRUE(*finished);
    // Exactly one queued save holds the finished game until a synchronisation.
    EXPECT_EQ(state().pendingSaves.size(), 1);

    server->restart();
    // The queued save only reaches the restarted server if it listens at the URL the context was
    // built with.
    ASSERT_EQ(server->baseUrl(), ctx->serverUrl);
    // The queue pass of the next synchronisation (a pass already running is waited out).
    for (int pass = 0; pass < 5 && !state().pendingSaves.isEmpty(); ++pass)
        runTask(notifier().syncPendingSaves());
    EXPECT_TRUE(state().pendingSaves.isEmpty());
    const ServerDataState data = runTask(ctx->context->serverData().fetch());
    ASSERT_EQ(data.games.size(), 1);
    EXPECT_EQ(data.games.first().id, game);
}

// In the narrowest window the finish question and the scoresheet offer after it keep their
// sentences under the title to two lines; the offer's sentence for a game waiting on this
// machine, twice as long and worded as it must be, to three.
TEST_F(ScoutFinish, TheFinishDialogsKeepTheirSentencesShortInANarrowWindow) {
    // A 300 px width forces the dialog sentences to wrap.
    window->resize(300, 700);
    const qint64 game = startGame();
    // Counts the lines the subtitle shows at its current width, after checking that the widget is
    // at least as tall as its height-for-width so no line is cut off.
    const auto subtitleLines = [](QWidget *d) {
        AppText *sub = d ? d->findChild<AppModalTitle *>()->subtitleText() : nullptr;
        if (!sub) return -1;
        EXPECT_GE(sub->height(), sub->heightForWidth(sub->width()));
        return int(sub->shownLines(sub->width()).size());
    };
    // Not awaited: answering "no" below ends this task.
    QCoro::Task<bool> finishing = finishScoutedGame(firstPage, *ctx->context, game, 3, 0, 1);
    QWidget *question = dialog(QStringLiteral("finishDialog"));
    ASSERT_NE(question, nullptr);
    EXPECT_LE(subtitleLines(question), 2);
    tap(child(question, QStringLiteral("answerNo")));
    ASSERT_TRUE(noDialogOpen());
    // Two cases: a game already sent (empty queue) allows two lines, and a game waiting in the
    // queue allows three.
    for (const auto &[queued, most] : {std::pair{false, 2}, std::pair{true, 3}}) {
        SCOPED_TRACE(queued ? "waiting here" : "sent");
        // Works on a copy of the state, marking the game finished and setting the queue, then
        // publishes it so that showSumulaOffer reads the wanted case.
        AppState s = state();
        s.games.first().status = QStringLiteral("finished");
        s.pendingSaves.clear();
        // The queue entry carries only the game's id, and that is all the offer uses here to see
        // the game as waiting.
        if (queued) s.pendingSaves.append(Json{{"game", Json{{"id", game}}}});
        notifier().publish(s);
        QCoro::Task<> offering = showSumulaOffer(firstPage, *ctx->context, game);
        QWidget *offer = dialog(QStringLiteral("sumulaOffer"));
        ASSERT_NE(offer, nullptr);
        EXPECT_LE(subtitleLines(offer), most);
        tap(child(offer, QStringLiteral("sumulaLater")));
        ASSERT_TRUE(noDialogOpen());
    }
}

TEST_F(ScoutFinish, MenuAndPeriodDialogsAnswerAsTheScreenExpects) {
    // The time-up dialog ignores taps outside and names the period as in sentences.
    std::optional<bool> answer;
    auto ask = [&](qint64 period) -> QCoro::Task<> {
        QCoro::Task<bool> t = showTimeUpDialog(firstPage, period);
        answer = co_await t;
    };
    // Period 5 is the first overtime, so the sentence names "prorrogação 1" while the question's
    // "o quarto" stays fixed.
    QCoro::Task<> asking = ask(5);
    QWidget *d = dialog(QStringLiteral("timeUpDialog"));
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(text(d, QStringLiteral("timeUpText")),
              QStringLiteral("O tempo do prorrogação 1 chegou ao fim.\n\nDeseja salvar o quarto e "
                             "avançar para o próximo?"));
    // The time-up dialog is the last open modal and cannot be dismissed, so a tap outside gives no
    // answer.
    EXPECT_FALSE(window->openModals().last()->isDismissible());
    tap(child(d, QStringLiteral("answerYes")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return answer.has_value(); }, 20000));
    EXPECT_TRUE(*answer);

    // A finished game: save and starters locked with their reasons, the rest open.
    std::optional<std::optional<ScoutMenuAction>> chosen;
    auto menu = [&](ScoutMenuState s) -> QCoro::Task<> {
        QCoro::Task<std::optional<ScoutMenuAction>> t = showScoutMenu(firstPage, s);
        chosen = co_await t;
    };
    // A finished game with period 4 closed; the entries below check which actions stay available.
    QCoro::Task<> opening = menu({.period = 4, .periodOpen = false, .finished = true});
    d = dialog(QStringLiteral("scoutMenu"));
    ASSERT_NE(d, nullptr);
    // Expected state of each menu entry, found by object name: whether it is enabled and the
    // reason shown under it.
    struct Entry {
        const char *name;
        bool enabled;
        QString subtitle;
    } entries[] = {
        {"menuSavePeriod", false, QStringLiteral("Jogo encerrado: nada mais é salvo")},
        {"menuSummary", true, QStringLiteral("Placar por período e números por atleta")},
        {"menuStarters", false, QStringLiteral("Só antes do primeiro lance · use a substituição")},
        {"menuStats", true, QStringLiteral("Escolher o que aparece na marcação")},
        {"menuSumula", true, QStringLiteral("PDF com placar por período")},
    };
    for (const Entry &e : entries) {
        QWidget *item = child(d, QString::fromLatin1(e.name));
        ASSERT_NE(item, nullptr) << e.name;
        EXPECT_EQ(item->isEnabled(), e.enabled) << e.name;
        EXPECT_EQ(text(item, QStringLiteral("menuSubtitle")), e.subtitle) << e.name;
    }
    // The disabled save entry still names the period it would save.
    EXPECT_EQ(static_cast<QAbstractButton *>(child(d, QStringLiteral("menuSavePeriod")))->text(),
              QStringLiteral("Salvar Quarto 4"));
    tap(child(d, QStringLiteral("menuSumula")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return chosen.has_value(); }, 20000));
    EXPECT_EQ(*chosen, std::optional<ScoutMenuAction>(ScoutMenuAction::exportSumula));
}

TEST_F(ScoutFinish, SavedPeriodCardOpensAndCloses) {
    const qint64 game = startGame();
    // Builds the card for period 1 with points and assists as columns; the made three gives the
    // score 3 × 0.
    auto model = scout::buildSavedPeriodCard(state(), game, 1, true, {StatKey::pts, StatKey::ast});
    ASSERT_TRUE(model);
    scout::SavedPeriodCard card(*model, true);
    card.resize(600, 300);
    card.show();
    settle();
    // A new card starts collapsed, and each tap on the header toggles it.
    EXPECT_FALSE(card.isExpanded());
    EXPECT_EQ(text(&card, QStringLiteral("savedPeriodScore")), QStringLiteral("3 × 0"));
    tap(card.header());
    EXPECT_TRUE(card.isExpanded());
    EXPECT_EQ(card.findChildren<QWidget *>(QStringLiteral("statsLine")).size(), 1);
    tap(card.header());
    EXPECT_FALSE(card.isExpanded());
}

// The banner text follows the save queue: "guardado neste aparelho" while the save waits, and
// "enviado" once a sync has emptied the queue.
TEST_F(ScoutFinish, TheScreenSaysWhetherTheFinishedGameWasSentOrWaitsHere) {
    const qint64 game = startGame();
    auto *screen = new ScoutScreen(*ctx->context, game);
    window->pushPage(screen);
    settle();
    // Settles the layout first, then returns the banner's first AppText, or an empty string when
    // there is no banner.
    auto banner = [&] {
        settle();
        QWidget *b = child(screen, QStringLiteral("finishedGameBanner"));
        QStringList texts;
        if (b)
            for (AppText *t : b->findChildren<AppText *>()) texts.append(t->text());
        return texts.value(0);
    };
    server->stop();
    tap(child(screen, QStringLiteral("finishButton")));
    tap(child(dialog(QStringLiteral("finishDialog")), QStringLiteral("answerYes")));
    tap(child(dialog(QStringLiteral("sumulaOffer")), QStringLiteral("sumulaLater")));
    ASSERT_TRUE(noDialogOpen());
    ASSERT_TRUE(state().games.first().isFinished());
    EXPECT_EQ(state().pendingSaves.size(), 1);
    EXPECT_EQ(banner(), QStringLiteral("Jogo finalizado e guardado neste aparelho"));
    // Finishing saved the open period, which leaves one saved-period card.
    EXPECT_EQ(screen->savedPeriodCards().size(), 1);

    // Sent at the next synchronisation, the banner says so.
    server->restart();
    // Up to five sync passes, stopping as soon as the queue is empty.
    for (int pass = 0; pass < 5 && !state().pendingSaves.isEmpty(); ++pass)
        runTask(notifier().syncPendingSaves());
    ASSERT_TRUE(state().pendingSaves.isEmpty());
    EXPECT_EQ(banner(), QStringLiteral("Jogo finalizado e enviado"));
}

// A long game's scoresheet, exported from the scouting screen as a coach does it: fourteen
// athletes against twelve over seven periods, against a club whose name takes four lines.
// The sheet stays on one page, so the signatures are on the page of the score they certify.
TEST_F(ScoutFinish, ALongGamesScoresheetKeepsItsSignaturesWithTheScore) {
    // A club name long enough to take several lines in the sheet's header.
    const QString club = QStringLiteral(
        "Associação Atlética Recreativa e Cultural dos Servidores Públicos Municipais de São "
        "José do Rio Preto e Região Noroeste Paulista");
    const qint64 team = addTeam(QStringLiteral("Associação Desportiva Rio Claro Azul"), false);
    // Fourteen players with long lowercase names; the sheet shows them title-cased, for example
    // "Maria Eduarda Dos Santos Oliveira 14".
    for (int i = 1; i <= 14; ++i)
        runTask(notifier().createPlayer(
            i, QStringLiteral("maria eduarda dos santos oliveira %1").arg(i), std::nullopt, team));
    notifier().createGame(QStringLiteral("Campeonato Estadual de Basquetebol Sub 17 Masculino"),
                          DateTime::now(), QStringLiteral("Ginásio Municipal Aurélio Teixeira"),
                          club, team);
    const qint64 game = *state().selectedGameId;
    for (int i = 1; i <= 12; ++i)
        runTask(notifier().addOpponentPlayer(
            game, i, QStringLiteral("Francisco de Assis Nascimento Filho %1").arg(i)));
    // Seven periods are four quarters plus three overtimes, so the score table must reach the
    // "OT3" column.
    for (int period = 1; period <= 7; ++period) {
        notifier().setPeriod(period);
        // Every player of our team makes a two in every period: 14 × 2 × 7 = 196 points.
        for (const Player &p : state().players)
            if (p.teamId == team) notifier().addEvent(EventType::fg2Made, p.id);
    }
    auto share = std::make_unique<CapturingShare>();
    CapturingShare *captured = share.get();
    ctx->context->setShareOrPrint(std::move(share));
    auto *screen = new ScoutScreen(*ctx->context, game);
    window->pushPage(screen);
    settle();

    tap(child(screen, QStringLiteral("finishButton")));
    tap(child(dialog(QStringLiteral("finishDialog")), QStringLiteral("answerYes")));
    tap(child(dialog(QStringLiteral("sumulaOffer")), QStringLiteral("sumulaExport")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return captured->calls > 0; }, 20000));
    tessaly::test::keepPdf(captured->bytes, QStringLiteral("scouted-scoresheet"));
    const QStringList pages = tessaly::test::pageTexts(captured->bytes);
    // A single page is what keeps the signatures on the same page as the score they certify.
    ASSERT_EQ(pages.size(), 1);
    const QString sheet = pages.first().simplified();
    for (const QString &block : {QStringLiteral("Placar por período"), QStringLiteral("OT3"),
                                 QStringLiteral("Assinaturas"), QStringLiteral("Cronometrista"),
                                 QStringLiteral("Maria Eduarda Dos Santos Oliveira 14"),
                                 QStringLiteral("Francisco de Assis Nascimento Filho 12")})
        EXPECT_TRUE(sheet.contains(block)) << block.toStdString();
    // Waits until the game is marked finished after the export.
    EXPECT_TRUE(QTest::qWaitFor([&] { return state().games.first().isFinished(); }, 20000));
}

} // namespace
