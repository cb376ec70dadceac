// The training entry tab on the offscreen platform, over a real state and tessaly-server.
#include "core/app_state/app_state_notifier.h"
#include "presentation/kit/app_animations.h"
#include "presentation/kit/app_modal.h"
#include "presentation/kit/app_text.h"
#include "presentation/kit/app_text_fit.h"
#include "presentation/kit/app_window.h"
#include "presentation/kit/user_feedback.h"
#include "presentation/training/training_tab.h"
#include "presentation/training/training_widgets.h"
#include "support/text_fit_check.h"
#include "training_fixture.h"

#include <QApplication>
#include <QDir>
#include <QSignalSpy>
#include <QTest>

namespace tessaly::test {
namespace {

// Fixture that puts a live training tab in a shown 1280×800 window over a state with one team and
// three players; each test drives the tab through real widgets, its store and the test server.
class TrainingTabTest : public TrainingLive {
protected:
    // Order matters: the state is built and loaded before the account is signed up and the team
    // published, and the tab opens only once the window is shown, so its first load already sees
    // the team's players.
    void SetUp() override {
        TrainingLive::SetUp();
        // A fatal failure in the base setup leaves no server or context to build on, so the rest
        // is skipped.
        if (HasFatalFailure()) return;
        // With animations off, geometry and visibility checks read final layouts, not
        // mid-transition frames.
        setAppAnimationsEnabled(false);
        app().state().build();
        runTask(app().state().whenLoaded());
        // The account email is kept because drains and local reads later are asked per account.
        email = signUp();
        AppState s = app().state().state();
        s.accountEmail = email;
        s.teams = {Team{1, QStringLiteral("Leões"), std::nullopt}};
        // Players 10, 11 and 12 are the ids that row() looks up; carla's fourth field is left
        // empty, unlike ana's 7 and bia's 4.
        s.players = {Player{10, 1, QStringLiteral("ana"), 7, std::nullopt},
                     Player{11, 1, QStringLiteral("bia"), 4, std::nullopt},
                     Player{12, 1, QStringLiteral("carla"), std::nullopt, std::nullopt}};
        app().state().publish(s);
        window = std::make_unique<AppWindow>();
        window->resize(1280, 800);
        window->show();
        openTab();
    }
    // The window goes first so the tab and its children are destroyed, then settle() runs their
    // deferred deletions before the base fixture tears down.
    void TearDown() override {
        window.reset();
        settle();
    }

    // Also called mid-test to stand in for a restart: a new tab replaces the window's first page
    // and must load from what the store kept; the QPointer drops to null once an old tab is
    // deleted.
    void openTab() {
        tab = new TrainingTab(app(), [] {});
        window->setFirstPage(tab);
        // Its loading fetches the team's sessions.
        ASSERT_TRUE(QTest::qWaitFor([this] { return tab->isReady(); }, trainingWait(1)));
        // The first sending of waiting sessions runs at start; let it end.
        ASSERT_TRUE(QTest::qWaitFor([this] { return !tab->isDraining(); }, trainingWait(2)));
        settle();
    }
    // Three rounds because handling one round of deferred deletes and posted events can post more;
    // each round flushes deletions, then runs the event loop.
    static void settle() {
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QApplication::processEvents();
        }
    }
    // Returns nullptr for a player without a row; type() dereferences the result, so callers pass
    // only ids 10 to 12.
    training::MeasureRow *row(qint64 playerId) {
        for (auto *r : tab->rows())
            if (r->player().id == playerId) return r;
        return nullptr;
    }
    // Clears the field through key events (select all, then Backspace) and types character by
    // character, so the field's per-key filtering applies: "6a8" arrives as "68".
    void type(qint64 playerId, const QString &text) {
        QLineEdit *edit = row(playerId)->valueField()->edit();
        edit->setFocus();
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Backspace);
        QTest::keyClicks(edit, text);
    }
    QString status() { return tab->statusText(); }
    // An empty string stands for "no toast shown", which the refusal test relies on.
    QString toastText() {
        AppToast *t = currentAppToast(tab);
        return t ? t->message() : QString();
    }
    // Through the real confirmation dialog.
    void saveThroughDialog() {
        AppButton *save = nullptr;
        for (auto *b : tab->findChildren<AppButton *>(QStringLiteral("saveButton")))
            if (b->isVisible()) save = b;
        ASSERT_TRUE(save && save->isEnabled());
        QSignalSpy saved(tab, &TrainingTab::saveFinished);
        QTest::mouseClick(save, Qt::LeftButton);
        AppButton *confirm = nullptr;
        // The confirmation is searched in the whole window, not the tab, and polled for up to 20 s
        // until it exists and is visible.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                confirm = window->findChild<AppButton *>(QStringLiteral("confirmSave"));
                return confirm && confirm->isVisible();
            },
            20000));
        QTest::mouseClick(confirm, Qt::LeftButton);
        ASSERT_TRUE(saved.wait(trainingWait(1)) || saved.count() > 0);
    }
    // Waits up to trainingWait(2) for the tab to report that its run of sending waiting sessions
    // ended.
    void waitDrained() {
        QSignalSpy drained(tab, &TrainingTab::drainFinished);
        ASSERT_TRUE(drained.count() > 0 || drained.wait(trainingWait(2)));
    }

    QString email;
    std::unique_ptr<AppWindow> window;
    // A guarded pointer, so a tab destroyed with its window or page reads as null instead of
    // dangling.
    QPointer<TrainingTab> tab;
};

// "72,5" checks the comma decimal; "300" is out of range for Peso and blocks saving; changing it
// to "61" leaves three valid entries; then the draft is reloaded.
TEST_F(TrainingTabTest, TypedValuesAreCheckedAndKeptAcrossARestart) {
    tab->selectExercise(QStringLiteral("fis_peso"));
    ASSERT_EQ(tab->rows().size(), 3);
    type(10, QStringLiteral("72,5"));
    type(11, QStringLiteral("300"));
    type(12, QStringLiteral("6a8"));
    EXPECT_EQ(row(12)->valueField()->edit()->text(), QStringLiteral("68"))
        << "letters are refused as they are typed";
    // One bad value of three gives a status naming the count and the exercise, and every visible
    // save button is disabled.
    EXPECT_EQ(status(), QStringLiteral("1 valor fora da faixa em Peso — corrija para salvar"));
    for (auto *b : tab->findChildren<AppButton *>(QStringLiteral("saveButton")))
        if (b->isVisible()) {
            EXPECT_FALSE(b->isEnabled());
        }
    type(11, QStringLiteral("61"));
    EXPECT_EQ(status(), QStringLiteral("3 lançamentos"));

    // Leaving the tab writes the draft; a new tab (as after a restart) restores it.
    window->setFirstPage(new QWidget());
    // Replacing the page writes the draft without waiting, so the read below is polled until all
    // three values are on disk.
    settle();
    ASSERT_TRUE(QTest::qWaitFor(
        [this] { return runTask(store().readDraft()).value("values", Json::object()).size() == 3; },
        20000));
    // The new tab restores the chosen exercise as well as each typed text, comma included.
    openTab();
    EXPECT_EQ(tab->form().exerciseId, QStringLiteral("fis_peso"));
    EXPECT_EQ(row(10)->valueField()->edit()->text(), QStringLiteral("72,5"));
    EXPECT_EQ(row(11)->valueField()->edit()->text(), QStringLiteral("61"));
}

// Online, a save clears the form and the drain sends it; with the server stopped, the second save
// stays pending once, and after restart it is sent and nothing is left in the store's queue.
TEST_F(TrainingTabTest, SavedOnlineIsSentAndOfflineWaitsUntilSentOnce) {
    tab->selectExercise(QStringLiteral("fis_peso"));
    type(10, QStringLiteral("70"));
    saveThroughDialog();
    EXPECT_TRUE(tab->form().values.isEmpty());
    waitDrained();
    EXPECT_EQ(tab->pendingCount(), 0);
    // One measure on the server for team 1 confirms the first session was sent.
    EXPECT_EQ(runTask(store().api().fetch(1)).measures.size(), 1);

    server->stop();
    type(11, QStringLiteral("65"));
    saveThroughDialog();
    waitDrained();
    EXPECT_EQ(tab->pendingCount(), 1);
    // A drain run by hand while offline yields the offline toast and the " · 1 a enviar" status
    // suffix.
    runTask(tab->drainPending());
    EXPECT_EQ(toastText(), QStringLiteral("Sem conexão: 1 treino está salvo neste aparelho e sobe "
                                          "sozinho quando a rede voltar."));
    EXPECT_TRUE(status().endsWith(QStringLiteral(" · 1 a enviar"))) << status().toStdString();

    server->restart();
    runTask(tab->drainPending());
    EXPECT_EQ(tab->pendingCount(), 0);
    // Two sessions on the server: the online one and the one that waited.
    EXPECT_EQ(runTask(store().api().fetch(1)).sessions.size(), 2);
    // Draining the store directly for this account finds zero waiting, so the tab's drain did not
    // leave a second copy.
    EXPECT_EQ(runTask(store().drainPending(email)).waiting, 0) << "nothing is left to send again";
}

// A session already owned by another account is refused; the refusal is shown with the server's
// reason, is not counted as waiting, and the next session, 971, is still sent.
TEST_F(TrainingTabTest, ARefusedSessionIsShownWithItsReasonWhileTheNextIsSent) {
    // Session 970 is another account's on the server: this account's copy is refused.
    TestContext other(server->baseUrl());
    const QString otherEmail = QStringLiteral("outra-conta@exemplo.com");
    // The other account is registered and verified with the last code the server issued for it,
    // then pushes session 970 with measure 9700.
    ASSERT_TRUE(
        runTask(other.context->auth().registerAccount(otherEmail, QStringLiteral("senha123")))
            .success);
    ASSERT_TRUE(
        runTask(other.context->auth().verifyEmail(
                    otherEmail, server->lastCode(QStringLiteral("verification"), otherEmail)))
            .success);
    runTask(other.context->training().api().pushSession(trainingSession(970, 1),
                                                        {trainingMeasure(9700, 970, 10, 60)}));

    // Entries 970 and 971 are written straight into this account's saved file, with measure ids
    // 9700 and 9710 (id × 10).
    Json entries = Json::array();
    for (qint64 id : {970, 971})
        entries.push_back(store().newEntry(trainingSession(id, 1),
                                           {trainingMeasure(id * 10, id, 10, 60)}, email));
    runTask(store().appendSaved(entries, Json::object()));
    // A run started by the window's activation may still be going; the next one sees the file.
    ASSERT_TRUE(QTest::qWaitFor([this] { return !tab->isDraining(); }, trainingWait(2)));
    runTask(tab->drainPending());

    const QString line = QStringLiteral(
        "Treino físico de 10/03 recusado pelo servidor e guardado neste aparelho: Esta sessão de "
        "treino pertence a outra conta.");
    EXPECT_EQ(tab->refusalLines(), QStringList{line});
    EXPECT_EQ(tab->pendingCount(), 0) << "a refused session is not waiting to be sent";
    // A refusal is not a network failure, so no offline toast appears.
    EXPECT_EQ(toastText(), QString()) << "no network failure is reported";
    // The refusal line must be visible in the trainingRefusals box, not only kept in
    // refusalLines().
    const QWidget *box = tab->findChild<QWidget *>(QStringLiteral("trainingRefusals"));
    ASSERT_TRUE(box && box->isVisible());
    QStringList shown;
    for (const AppText *t : box->findChildren<AppText *>())
        if (t->isVisible()) shown << t->text();
    EXPECT_EQ(shown, QStringList{line});
    QList<qint64> onServer;
    for (const auto &s : runTask(store().api().fetch(1)).sessions) onServer << s.id;
    // For this account the server holds only 971; 970 stays the other account's.
    EXPECT_EQ(onServer, QList<qint64>{971});

    // After a restart the refusal is still shown and nothing is sent again.
    openTab();
    EXPECT_EQ(tab->refusalLines(), QStringList{line});
    EXPECT_TRUE(tab->findChild<QWidget *>(QStringLiteral("trainingRefusals"))->isVisible());
}

// The rename used to write the draft throws "disco cheio" only after a first draft file exists;
// the save must still count as done, clear the form and remove the stale draft.
TEST_F(TrainingTabTest, AFailedDraftWriteAfterASavedFileIsStillASave) {
    tab->selectExercise(QStringLiteral("fis_peso"));
    type(10, QStringLiteral("70"));
    ASSERT_TRUE(
        QTest::qWaitFor([this] { return QFile::exists(store().draftStore().filePath()); }, 20000));
    store().draftStore().setRenameFunction(
        [](const QString &, const QString &, LocalStore::Placement) {
            throw LocalStoreError("disco cheio");
        });
    saveThroughDialog();
    // "Treino salvo:" is 13 characters, so left(13) compares just the fixed head of the success
    // toast.
    EXPECT_EQ(toastText().left(13), QStringLiteral("Treino salvo:"));
    EXPECT_TRUE(tab->form().values.isEmpty()) << "the sessions are written: the form is cleared";
    EXPECT_FALSE(QFile::exists(store().draftStore().filePath())) << "the stale draft is gone";
    EXPECT_TRUE(runTask(store().readDraft())["values"].empty());
    // Exactly one session in the local store shows the save was not repeated after the failing
    // draft write.
    EXPECT_EQ(runTask(store().localAll(email)).sessions.size(), 1) << "saved once";
}

// The tab starts writing its draft as it goes and does not wait; the store may go before that
// write comes back (the application ending). Nothing touches the store after it is gone, and
// the draft is on disk.
TEST_F(TrainingTabTest, ATabClosedWhileItsDraftIsWrittenOutlivesNothing) {
    tab->selectExercise(QStringLiteral("fis_peso"));
    type(10, QStringLiteral("70"));
    // Destroying the window destroys the tab, which starts its draft write; the context is
    // destroyed right after.
    window.reset(); // the tab writes its draft on its way out
    ctx.context.reset();
    // Settling lets any completion of that write run after the store is gone.
    settle();
    // A fresh context from ctx.reopen() reads the draft back; finding "70" in its dump shows the
    // write reached disk.
    std::unique_ptr<AppContext> reopened = ctx.reopen();
    const Json draft = runTask(reopened->training().readDraft());
    EXPECT_EQ(draft.dump().find("70") != std::string::npos, true) << draft.dump();
}

// With a pad exercise, the shared attempts total caps the hits: three left taps on a total of 2
// stop at 2, and a right tap steps back to 1.
TEST_F(TrainingTabTest, HitsAreTappedUpToTheAttempts) {
    tab->selectExercise(QStringLiteral("qdr_lance_livre_30"));
    training::MeasureRow *r = row(10);
    ASSERT_TRUE(r && r->pad());
    // At zero hits the minus control only looks disabled; after the right tap it no longer does.
    EXPECT_TRUE(r->minus()->isDisabledLook());
    QTest::keyClicks(tab->sharedTotalField()->edit(), QStringLiteral("2"));
    // The shared total shows as each row's own total placeholder, here "2".
    EXPECT_EQ(r->totalField()->edit()->placeholderText(), QStringLiteral("2"));
    for (int i = 0; i < 3; ++i) QTest::mouseClick(r->pad(), Qt::LeftButton);
    EXPECT_EQ(r->pad()->shownText(), QStringLiteral("2")) << "never above the attempts";
    QTest::mouseClick(r->pad(), Qt::RightButton);
    EXPECT_EQ(r->pad()->shownText(), QStringLiteral("1"));
    EXPECT_FALSE(r->minus()->isDisabledLook());
    EXPECT_EQ(status(), QStringLiteral("1 lançamento"));
}

// In the narrowest windows the showcase of either kind stays inside the window: its notice
// whole on its lines, both kinds' tabs reachable, each card and its "?" button within the
// window's edges, and the control bar's texts whole or marked.
TEST_F(TrainingTabTest, TheShowcaseFitsTheNarrowestWindows) {
    const QString notice = QStringLiteral("Escolha o exercício para lançar as medidas do elenco.");
    for (const int width : {300, 360})
        for (const QString &kind : {QStringLiteral("quadra"), QStringLiteral("fisico")}) {
            SCOPED_TRACE(width);
            SCOPED_TRACE(kind.toStdString());
            window->resize(width, 700);
            settle();
            if (QWidget *other = tab->findChild<QWidget *>(QStringLiteral("kindTab_") + kind))
                QTest::mouseClick(other, Qt::LeftButton);
            settle();
            // Checks only horizontal bounds; QRect::right() is left + width − 1, so a widget at x
            // 0 with width 300 gives 299 < 300 and passes.
            const auto inside = [&](QWidget *w) {
                const QRect r(w->mapTo(window.get(), QPoint(0, 0)), w->size());
                return r.left() >= 0 && r.right() < width;
            };
            for (const QString &k : {QStringLiteral("quadra"), QStringLiteral("fisico")}) {
                QWidget *kindTab = tab->findChild<QWidget *>(QStringLiteral("kindTab_") + k);
                ASSERT_TRUE(kindTab && kindTab->isVisible());
                EXPECT_TRUE(inside(kindTab)) << k.toStdString();
            }
            int cards = 0;
            for (QWidget *card : tab->findChildren<QWidget *>()) {
                if (!card->objectName().startsWith(QStringLiteral("exerciseCard_")) ||
                    !card->isVisible())
                    continue;
                ++cards;
                EXPECT_TRUE(inside(card)) << card->objectName().toStdString();
                for (QWidget *help : card->findChildren<QWidget *>()) {
                    // The "?" buttons are found by their "Como fazer" tooltip inside each visible
                    // card.
                    if (help->toolTip() == QStringLiteral("Como fazer")) {
                        EXPECT_TRUE(inside(help)) << card->objectName().toStdString();
                    }
                }
            }
            EXPECT_GT(cards, 0);
            AppText *info = nullptr;
            for (AppText *t : tab->findChildren<AppText *>())
                if (t->text() == notice && t->isVisible()) info = t;
            ASSERT_TRUE(info);
            EXPECT_TRUE(inside(info));
            // A wrapped text at least as tall as its height for its width is not clipped at the
            // bottom.
            EXPECT_GE(info->height(), info->heightForWidth(info->width()));
            // Joining the shown lines with spaces gives back the whole notice only when no word
            // was dropped or elided.
            EXPECT_EQ(info->shownLines(info->width()).join(u' '), notice);
            // No text in the window may be cut without a visible mark.
            EXPECT_EQ(textsCutWithoutTrace(window.get()).join(QLatin1Char('\n')).toStdString(), "");
            // A wrapped text is as tall as its lines.
            for (AppText *t : tab->findChildren<AppText *>()) {
                if (t->isVisible() && t->hasHeightForWidth()) {
                    EXPECT_GE(t->height(), t->heightForWidth(t->width()))
                        << t->text().toStdString();
                }
            }
            // The exercise's name has the room to be read.
            QWidget *exercise = tab->findChild<QWidget *>(QStringLiteral("exerciseButton"));
            ASSERT_TRUE(exercise && inside(exercise));
            QStringList shown;
            for (QWidget *w : exercise->findChildren<QWidget *>())
                for (const FittedTextNote &n : fittedTextNotes(w)) shown << n.shown;
            // The exercise button's only fitted text must show "Escolher exercício" whole.
            EXPECT_EQ(shown, QStringList({QStringLiteral("Escolher exercício")}));
        }
}

// In the narrowest windows each athlete's row shows the name, above the fields when beside
// them it would have no room, and keeps its fields inside the window.
TEST_F(TrainingTabTest, EveryRowNamesItsAthleteInTheNarrowestWindows) {
    // Covers a pad exercise and a value exercise at widths 300 and 360.
    for (const QString &exercise :
         {QStringLiteral("qdr_lance_livre_30"), QStringLiteral("fis_peso")})
        for (const int width : {300, 360}) {
            SCOPED_TRACE(width);
            SCOPED_TRACE(exercise.toStdString());
            tab->selectExercise(exercise);
            window->resize(width, 700);
            settle();
            const auto inside = [&](QWidget *w) {
                const QRect r(w->mapTo(window.get(), QPoint(0, 0)), w->size());
                return r.left() >= 0 && r.right() < width;
            };
            ASSERT_EQ(tab->rows().size(), 3);
            for (training::MeasureRow *r : tab->rows()) {
                EXPECT_TRUE(inside(r));
                // Pad rows are checked by their total field, others by their value field; the cast
                // gives both branches one type.
                QWidget *field =
                    r->pad() ? static_cast<QWidget *>(r->totalField()) : r->valueField();
                ASSERT_TRUE(field && field->isVisible());
                EXPECT_TRUE(inside(field));
                (void)r->grab();
                // After the row is rendered once, exactly one fitted text must carry the player's
                // name, and it must be shown whole, not elided.
                QStringList names;
                for (AppText *t : r->findChildren<AppText *>())
                    for (const FittedTextNote &n : fittedTextNotes(t))
                        if (n.whole == r->player().displayName()) names << n.shown;
                ASSERT_EQ(names.size(), 1);
                EXPECT_EQ(names[0], r->player().displayName());
            }
        }
}

// Two team names share the "CLUBE DE REGATAS" prefix, so a cut from the end would make them read
// alike.
TEST_F(TrainingTabTest, ClubsOfOneFamilyReadApartInTheControlBarAtBothWidths) {
    const QString flamengo = QStringLiteral("CLUBE DE REGATAS FLAMENGO");
    const QString vasco = QStringLiteral("CLUBE DE REGATAS VASCO DA GAMA");
    AppState s = app().state().state();
    s.teams = {Team{1, flamengo, std::nullopt}, Team{2, vasco, std::nullopt}};
    app().state().publish(s);
    tab->selectExercise(QStringLiteral("fis_salto_vertical_corrida"));
    // 800, 1280 and 1920 span a narrow, the fixture's and a very wide window.
    for (const int width : {800, 1280, 1920}) {
        SCOPED_TRACE(width);
        window->resize(width, 800);
        settle();
        EXPECT_EQ(textsCutWithoutTrace(window.get()).join(QLatin1Char('\n')).toStdString(), "");
        QWidget *bar = window->findChild<QWidget *>(QStringLiteral("trainingControlBar"));
        ASSERT_TRUE(bar && bar->isVisible());
        // The team's whole name is always there to read, even when only its crest shows.
        QStringList tips;
        for (QWidget *w : bar->findChildren<QWidget *>())
            if (w->isVisible()) tips << w->toolTip();
        EXPECT_TRUE(tips.contains(flamengo));
        QStringList shown;
        for (QWidget *w : bar->findChildren<QWidget *>())
            for (const FittedTextNote &n : fittedTextNotes(w))
                if (n.whole == flamengo && w->isVisible()) shown << n.shown;
        // At 1280 and 1920 the one shown Flamengo text must keep its distinguishing end
        // "FLAMENGO"; at 800 only the tooltip is checked.
        if (width >= 900) {
            ASSERT_EQ(shown.size(), 1);
            EXPECT_TRUE(shown[0].endsWith(QStringLiteral("FLAMENGO"))) << shown[0].toStdString();
        }
        // The controls keep to the column of the rows below them on a very wide window.
        QWidget *exercise = bar->findChild<QWidget *>(QStringLiteral("exerciseButton"));
        ASSERT_NE(exercise, nullptr);
        const QRect controls(exercise->parentWidget()->mapTo(window.get(), QPoint(0, 0)),
                             exercise->parentWidget()->size());
        // The controls' container stays at most 1280 wide and centred within 2 px: at 1920 its
        // centre must land near x 960.
        EXPECT_LE(controls.width(), 1280);
        EXPECT_NEAR(controls.center().x(), window->width() / 2, 2);
    }
}

} // namespace
} // namespace tessaly::test
