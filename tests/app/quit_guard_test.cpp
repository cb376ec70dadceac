// Closing the window while the latest data is not on disk: the real dialog of the kit, over a
// data folder whose file cannot be replaced (a folder stands where the file goes, which stops
// every user, root included). At the end, the real run of `main` in a process of its own, ended
// by a quit signal.
#include "app_fixture.h"

#include "app/app_processes.h"

#include "core/platform/folder_write_gate.h"
#include "core/training/training_store.h"
#include "presentation/app/quit_guard.h"
#include "presentation/kit/app_modal.h"
#include "presentation/kit/app_text.h"
#include "presentation/kit/user_feedback.h"
#include "presentation/scout/scout_screen.h"
#include "support/folder_events.h"
#include "support/server_process.h"
#include "support/state_samples.h"
#include "support/window_helpers.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <algorithm>

#include <unistd.h>

namespace tessaly::test {
namespace {

// Whether the training file's object holds session `id` waiting to be sent.
bool waitingIn(const Json &file, qint64 id) {
    if (!file.is_object()) return false;
    const Json sessions = file.value("sessions", Json::array());
    return std::any_of(sessions.begin(), sessions.end(), [id](const Json &e) {
        return e.is_object() && e.value("session", Json::object()).value("id", qint64(0)) == id &&
               e.value("pending", false);
    });
}

class QuitGuardTest : public AppTest {
protected:
    TessalyApp &startLoaded() {
        // Each case of a table is a run of its own: the run before ends first.
        if (app) {
            app.reset();
            settle();
            context.reset();
        }
        // No update and a plain page behind the gate: nothing runs on after the test.
        TessalyApp::Options options = withCheck([]() -> QCoro::Task<UpdateCheckResult> {
            co_return UpdateCheckResult{std::nullopt, QStringLiteral("1.0.0")};
        });
        options.makeAuthFlow = [] { return new QWidget(); };
        TessalyApp &root = start(std::move(options));
        runTask(notifier().whenLoaded());
        // The files are read once at start; the tests block them only after that.
        EXPECT_TRUE(QTest::qWaitFor([&root] { return root.filesChecked(); }, 20000));
        return root;
    }
    AppStateNotifier &notifier() { return context->state(); }

    void addTeam(qint64 id, const QString &name) {
        AppState s = notifier().state();
        s.teams.append(Team{id, name, std::nullopt});
        notifier().publish(s);
    }
    // Team `team` with players team+10 to team+14 on court in game team+19, selected.
    AppState withAGameOnCourt(qint64 team) {
        AppState s = notifier().state();
        s.teams = {Team{team, QStringLiteral("Leões"), std::nullopt}};
        for (int i = 1; i <= 5; ++i)
            s.players.append(
                Player{team + 9 + i, team, QStringLiteral("atleta %1").arg(i), i, std::nullopt});
        const qint64 game = team + 19;
        s.games = {samples::gameAgainst(game, team, QStringLiteral("Tigres"))};
        s.selectedGameId = game;
        s.gameStarters.insert(game, {team + 10, team + 11, team + 12, team + 13, team + 14});
        return s;
    }
    // A folder where the file goes: the write's final rename fails until it is taken away.
    // A write already on its way would land between the removal and the folder: it is waited
    // for first.
    void block(const QString &filePath) {
        ASSERT_TRUE(QTest::qWaitFor([&] { return !notifier().isWriting(); }, 20000));
        QFile::remove(filePath);
        ASSERT_TRUE(QDir().mkpath(filePath + QStringLiteral("/ocupado")));
    }
    static void unblock(const QString &filePath) {
        ASSERT_TRUE(QDir(filePath).removeRecursively());
    }
    // Team `saved` on disk, then the data file blocked and team `unsaved` waiting in memory;
    // the blocked file's path.
    QString blockWithUnsavedTeam(qint64 saved, qint64 unsaved) {
        addTeam(saved, QStringLiteral("Gaviões"));
        notifier().flushAndDrain();
        const QString file = notifier().store().filePath();
        block(file);
        addTeam(unsaved, QStringLiteral("Corujas"));
        return file;
    }
    // A session saved with no server to send it to, as the entry form saves it.
    void saveTrainingSession(qint64 id) {
        TrainingStore &training = context->training();
        const TrainingSession session{
            id, 1, QDate(2024, 3, 10), QStringLiteral("fisico"), std::nullopt, std::nullopt};
        const TrainingMeasure measure{id * 10, id,           1,         QStringLiteral("fis_peso"),
                                      50,      std::nullopt, QString(), std::nullopt};
        runTask(training.appendSaved(
            Json::array({training.newEntry(session, {measure}, std::nullopt)}), Json::object()));
    }
    // Another training file put in place of the one this run wrote: no session in it.
    static void putWithoutSessions(const QString &path) {
        QFile other(path);
        ASSERT_TRUE(other.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(other.write(R"({"sessions":[]})"), 15);
    }
    bool sessionWaitingOnDisk(qint64 id) const {
        const auto bytes = context->training().fileStore().readBlocking();
        return bytes && waitingIn(Json::parse(bytes->toStdString(), nullptr, false), id);
    }
    bool teamOnDisk(qint64 id) const {
        const auto bytes = context->state().store().readBlocking();
        if (!bytes) return false;
        const AppState disk = AppState::decode(*bytes);
        return std::any_of(disk.teams.cbegin(), disk.teams.cend(),
                           [&](const Team &t) { return t.id == id; });
    }

    QWidget *openDialog() {
        for (AppModalRoute *route : app->window().openModals())
            if (!route->isClosing() && route->dialog() &&
                route->dialog()->objectName() == QStringLiteral("quitGuardDialog"))
                return route->dialog();
        return nullptr;
    }
    void tap(const char *button) {
        QWidget *dialog = openDialog();
        ASSERT_NE(dialog, nullptr);
        auto *target = dialog->findChild<QWidget *>(QString::fromLatin1(button));
        ASSERT_NE(target, nullptr) << button;
        QTest::mouseClick(target, Qt::LeftButton, Qt::NoModifier, target->rect().center());
    }
    // The dialog has closed and the guard has heard the answer.
    bool answered() { return !app->quitGuard().isAsking() && openDialog() == nullptr; }
    // The texts the open dialog shows.
    QStringList dialogTexts() {
        QStringList texts;
        for (const AppText *t : openDialog()->findChildren<AppText *>()) texts << t->text();
        return texts;
    }
    // Taps "Sair mesmo assim", keeping the warnings logged until the window has closed; whether
    // it closed.
    bool quitAnywayKeepingWarnings() {
        warnings().clear();
        const QtMessageHandler previous = qInstallMessageHandler(keepWarning);
        tap("quitGuardQuit");
        const bool closed = QTest::qWaitFor([&] { return !app->window().isVisible(); }, 20000);
        qInstallMessageHandler(previous);
        return closed;
    }

    // What a quit signal does before the event loop ends, with the warnings it logs.
    bool writeBeforeForcedQuit() {
        warnings().clear();
        const QtMessageHandler previous = qInstallMessageHandler(keepWarning);
        const bool written = app->quitGuard().writeBeforeForcedQuit();
        qInstallMessageHandler(previous);
        return written;
    }
    static QStringList &warnings() {
        static QStringList lines;
        return lines;
    }
    static void keepWarning(QtMsgType type, const QMessageLogContext &, const QString &text) {
        if (type == QtWarningMsg) warnings().append(text);
    }
    qsizetype modalsOpen() const {
        const QList<AppModalRoute *> routes = app->window().openModals();
        return std::count_if(routes.cbegin(), routes.cend(),
                             [](AppModalRoute *route) { return !route->isClosing(); });
    }
};

TEST_F(QuitGuardTest, AHealthyDiskClosesAtOnceWithEverythingWritten) {
    TessalyApp &root = startLoaded();
    addTeam(501, QStringLiteral("Gaviões"));
    EXPECT_TRUE(root.window().close());
    EXPECT_FALSE(root.window().isVisible());
    EXPECT_EQ(openDialog(), nullptr);
    EXPECT_TRUE(teamOnDisk(501));
}

TEST_F(QuitGuardTest, AFailingFolderAsksAndTheCoachStaysRetriesAndQuits) {
    TessalyApp &root = startLoaded();
    const QString file = blockWithUnsavedTeam(601, 602);

    // Staying keeps the window and the change in memory.
    EXPECT_FALSE(root.window().close());
    ASSERT_TRUE(QTest::qWaitFor([&] { return openDialog() != nullptr; }, 20000));
    EXPECT_TRUE(root.window().isVisible());
    tap("quitGuardStay");
    ASSERT_TRUE(QTest::qWaitFor([&] { return answered(); }, 20000));
    EXPECT_TRUE(root.window().isVisible());
    EXPECT_EQ(notifier().state().teams.size(), 2);
    EXPECT_FALSE(notifier().isStateOnDisk());

    // Trying again while the folder still refuses says so and asks again.
    EXPECT_FALSE(root.window().close());
    ASSERT_TRUE(QTest::qWaitFor([&] { return openDialog() != nullptr; }, 20000));
    tap("quitGuardRetry");
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            AppToast *toast = currentAppToast(&root.window());
            return toast && toast->message() == QuitGuard::stillFailingText() && openDialog();
        },
        20000));
    EXPECT_TRUE(root.window().isVisible());

    // Once the folder takes it, trying again writes the change and closes.
    unblock(file);
    tap("quitGuardRetry");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !root.window().isVisible(); }, 20000));
    EXPECT_TRUE(teamOnDisk(602));
}

// The three answers do not fit side by side in the dialog: stacked, the two safe ones make one
// column across the dialog, of one width, at every window width, and quitting stands under
// them at the left, at its own width, out of the right end where a usual answer lies.
TEST_F(QuitGuardTest, TheSafeAnswersStackInOneColumnAndQuittingStandsApart) {
    TessalyApp &root = startLoaded();
    const QString file = blockWithUnsavedTeam(651, 652);
    for (const int width : {800, 1280, 1920}) {
        SCOPED_TRACE(width);
        root.window().resize(width, 800);
        EXPECT_FALSE(root.window().close());
        ASSERT_TRUE(QTest::qWaitFor([&] { return openDialog() != nullptr; }, 20000));
        QWidget *dialog = openDialog();
        EXPECT_LE(dialog->width(), 440);
        QList<QWidget *> answers;
        for (const char *name : {"quitGuardStay", "quitGuardQuit", "quitGuardRetry"})
            answers.append(dialog->findChild<QWidget *>(QString::fromLatin1(name)));
        ASSERT_FALSE(answers.contains(nullptr));
        // Trying again on top, then staying, then quitting.
        EXPECT_LT(answers[2]->y(), answers[0]->y());
        EXPECT_LT(answers[0]->y(), answers[1]->y());
        for (QWidget *answer : answers) {
            SCOPED_TRACE(answer->objectName().toStdString());
            EXPECT_EQ(answer->mapTo(dialog, QPoint()).x(), 22);
            if (answer == answers[1])
                EXPECT_EQ(answer->width(), answer->sizeHint().width());
            else
                EXPECT_EQ(answer->width(), dialog->width() - 44);
        }
        EXPECT_LT(answers[1]->width(), (dialog->width() - 44) / 2);
        tap("quitGuardStay");
        ASSERT_TRUE(QTest::qWaitFor([&] { return answered(); }, 20000));
    }
    unblock(file);
}

TEST_F(QuitGuardTest, QuittingAnywayLeavesTheLastWrittenState) {
    TessalyApp &root = startLoaded();
    const QString file = blockWithUnsavedTeam(701, 702);
    EXPECT_FALSE(root.window().close());
    ASSERT_TRUE(QTest::qWaitFor([&] { return openDialog() != nullptr; }, 20000));
    tap("quitGuardQuit");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !root.window().isVisible(); }, 20000));
    unblock(file);
}

TEST_F(QuitGuardTest, ATrainingDraftNotOnDiskAsksToo) {
    TessalyApp &root = startLoaded();
    TrainingStore &training = context->training();
    const QString draftFile = training.draftStore().filePath();
    block(draftFile);
    Json draft = Json::object();
    draft["note"] = "saltos";
    EXPECT_THROW(runTask(training.writeDraft(draft)), std::exception);
    EXPECT_FALSE(training.isDraftOnDisk());

    EXPECT_FALSE(root.window().close());
    ASSERT_TRUE(QTest::qWaitFor([&] { return openDialog() != nullptr; }, 20000));
    unblock(draftFile);
    tap("quitGuardRetry");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !root.window().isVisible(); }, 20000));
    EXPECT_TRUE(training.isDraftOnDisk());
    const auto written = training.draftStore().readBlocking();
    ASSERT_TRUE(written.has_value());
    EXPECT_EQ(Json::parse(written->toStdString()), draft);
}

// The window's close on the scouting screen asks the scouting screen's question first, and
// then the guard's: staying there keeps the coach on the game, and every later close asks the
// scouting screen's question again. The guard's red answer never opens where "Sair" was, so a
// click repeated on that spot cannot quit without saving.
TEST_F(QuitGuardTest, OnTheScoutingScreenTheExitConfirmationComesFirst) {
    TessalyApp &root = startLoaded();
    AppState s = withAGameOnCourt(801);
    s.events.append(GameEvent{1, 820, 811, EventType::fg2Made, 1, DateTime::now()});
    notifier().publish(s);
    auto *screen = new ScoutScreen(*context, 820);
    root.window().pushPage(screen);
    settle();
    const QString file = notifier().store().filePath();
    block(file);

    auto exitDialog = [&]() -> QWidget * {
        for (AppModalRoute *route : root.window().openModals())
            if (!route->isClosing() && route->dialog() &&
                route->dialog()->objectName() == QStringLiteral("exitScoutDialog"))
                return route->dialog();
        return nullptr;
    };
    // The window's close brings up "Sair do scout?" and not the guard; the button's place on
    // the screen, once it was tapped.
    auto closeAndTap = [&](const QString &name, QRect *place) {
        EXPECT_FALSE(root.window().close());
        ASSERT_TRUE(QTest::qWaitFor([&] { return exitDialog() != nullptr; }, 20000));
        EXPECT_EQ(openDialog(), nullptr);
        auto *button = exitDialog()->findChild<QWidget *>(name);
        ASSERT_NE(button, nullptr);
        *place = QRect(button->mapToGlobal(QPoint()), button->size());
        QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, button->rect().center());
    };
    QRect place;
    // Staying in the game keeps everything as it was.
    closeAndTap(QStringLiteral("stayInGame"), &place);
    ASSERT_TRUE(QTest::qWaitFor([&] { return exitDialog() == nullptr; }, 20000));
    EXPECT_TRUE(root.window().isVisible());
    EXPECT_EQ(root.window().topPage(), screen);
    EXPECT_EQ(openDialog(), nullptr);

    // The game could not be written: the guard asks, and staying keeps the screen; the next
    // close, in a window of another size, asks "Sair do scout?" again.
    for (const QSize size : {QSize(1000, 720), QSize(360, 640)}) {
        SCOPED_TRACE(size.width());
        root.window().resize(size);
        settle();
        closeAndTap(QStringLiteral("leaveGame"), &place);
        ASSERT_TRUE(QTest::qWaitFor([&] { return openDialog() != nullptr; }, 20000));
        auto *quit = openDialog()->findChild<QWidget *>(QStringLiteral("quitGuardQuit"));
        ASSERT_NE(quit, nullptr);
        const QRect danger(quit->mapToGlobal(QPoint()), quit->size());
        EXPECT_FALSE(danger.intersects(place));
        tap("quitGuardStay");
        ASSERT_TRUE(QTest::qWaitFor([&] { return answered(); }, 20000));
        EXPECT_TRUE(root.window().isVisible());
        EXPECT_EQ(root.window().topPage(), screen);
    }

    // With the folder back, "Sair" writes the game and ends the run.
    unblock(file);
    closeAndTap(QStringLiteral("leaveGame"), &place);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !root.window().isVisible(); }, 20000));
    EXPECT_EQ(openDialog(), nullptr);
    const AppState disk = AppState::decode(notifier().store().readBlocking().value_or("{}"));
    EXPECT_EQ(disk.events.size(), 1);
}

// The data file this run wrote, gone from its path (removed with the folder remade in a state
// that refuses it) or replaced by an older copy (a backup restored with its times): the close
// writes the state again, and where the first try fails, the retry writes it before anything
// else and only then closes.
TEST_F(QuitGuardTest, EveryTryWritesBackADataFileThatIsNotTheOneThisRunWrote) {
    const struct {
        const char *name;
        bool refusedAtFirst;
    } cases[] = {{"removed, the folder refusing it at first", true},
                 {"replaced by an older copy", false}};
    qint64 team = 1101;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TessalyApp &root = startLoaded();
        addTeam(team, QStringLiteral("Gaviões"));
        notifier().flushAndDrain();
        const QString file = notifier().store().filePath();
        const QString older = file + QStringLiteral(".antigo");
        ASSERT_TRUE(QFile::copy(file, older));
        addTeam(team + 1, QStringLiteral("Corujas"));
        notifier().flushAndDrain();
        ASSERT_TRUE(teamOnDisk(team + 1));

        if (c.refusedAtFirst) {
            block(file);
            EXPECT_FALSE(root.window().close());
            ASSERT_TRUE(QTest::qWaitFor([&] { return openDialog() != nullptr; }, 20000));
            EXPECT_TRUE(root.window().isVisible());
            unblock(file);
            tap("quitGuardRetry");
            ASSERT_TRUE(QTest::qWaitFor([&] { return !root.window().isVisible(); }, 20000));
        } else {
            ASSERT_EQ(QProcess::execute(QStringLiteral("cp"), {QStringLiteral("-p"), older, file}),
                      0);
            ASSERT_FALSE(teamOnDisk(team + 1));
            EXPECT_TRUE(root.window().close());
            EXPECT_EQ(openDialog(), nullptr);
        }
        EXPECT_TRUE(teamOnDisk(team));
        EXPECT_TRUE(teamOnDisk(team + 1));
        QFile::remove(older);
        team += 10;
    }
}

// "Sair do scout?" never says the game is kept while the data file that held it has gone.
TEST_F(QuitGuardTest, TheExitQuestionDoesNotPromiseAGameWhoseFileWent) {
    TessalyApp &root = startLoaded();
    AppState s = withAGameOnCourt(1201);
    s.events.append(GameEvent{1, 1220, 1211, EventType::fg2Made, 1, DateTime::now()});
    notifier().publish(s);
    notifier().flushAndDrain();
    auto *screen = new ScoutScreen(*context, 1220);
    root.window().pushPage(screen);
    settle();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !notifier().isWriting(); }, 20000));
    ASSERT_TRUE(QDir(notifier().store().folder()).removeRecursively());

    EXPECT_FALSE(root.window().close());
    QWidget *dialog = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            for (AppModalRoute *route : root.window().openModals())
                if (!route->isClosing() && route->dialog() &&
                    route->dialog()->objectName() == QStringLiteral("exitScoutDialog"))
                    dialog = route->dialog();
            return dialog != nullptr;
        },
        20000));
    const auto said = [&] {
        QStringList texts;
        for (const AppText *t : dialog->findChildren<AppText *>())
            if (t->isVisibleTo(dialog)) texts << t->text();
        return texts;
    };
    EXPECT_TRUE(said().contains(ScoutScreen::exitDialogText(false)))
        << said().join(u'|').toStdString();
    EXPECT_FALSE(said().contains(ScoutScreen::exitDialogText(true)));
}

// A quit by signal (log-out, shutdown) on a healthy disk: the state and the training draft are
// written and no question is asked. (The processes that receive the signal are in
// single_instance_test.cpp.)
TEST_F(QuitGuardTest, AQuitSignalWritesEverythingWithoutAsking) {
    TessalyApp &root = startLoaded();
    addTeam(901, QStringLiteral("Gaviões"));
    TrainingStore &training = context->training();
    const QString draftFile = training.draftStore().filePath();
    block(draftFile);
    Json draft = Json::object();
    draft["note"] = "saltos";
    EXPECT_THROW(runTask(training.writeDraft(draft)), std::exception);
    unblock(draftFile);

    EXPECT_TRUE(writeBeforeForcedQuit());
    EXPECT_TRUE(teamOnDisk(901));
    EXPECT_TRUE(training.isDraftOnDisk());
    EXPECT_EQ(modalsOpen(), 0);
    EXPECT_TRUE(warnings().isEmpty()) << warnings().join(u'\n').toStdString();
    EXPECT_TRUE(root.window().isVisible());
}

// Counts the writes into the data folder: each asks the gate once before it touches anything.
class CountingGate final : public FolderWriteGate {
public:
    bool mayWrite() override {
        ++asked;
        return true;
    }
    std::atomic<int> asked{0};
};

// A folder that another application took: nothing can be written in this run, so the question
// says so and offers no try.
TEST_F(QuitGuardTest, AFolderAnotherApplicationTookOffersNoTry) {
    // Gates outlive the contexts that carry them; the fixture's context goes after the body.
    static struct TakenGate final : FolderWriteGate {
        bool mayWrite() override { return false; }
        bool lostForGood() const override { return true; }
    } gate;
    makeContext(QStringLiteral("http://127.0.0.1:9"), {}, {}, &gate);
    TessalyApp &root = startLoaded();
    addTeam(1001, QStringLiteral("Gaviões"));
    EXPECT_FALSE(root.window().close());
    ASSERT_TRUE(QTest::qWaitFor([&] { return openDialog() != nullptr; }, 20000));
    const QString said = root.quitGuard().cannotSaveText();
    EXPECT_EQ(said, QuitGuard::folderTakenText());
    const QStringList texts = dialogTexts();
    EXPECT_TRUE(texts.contains(said)) << texts.join(u'|').toStdString();
    EXPECT_EQ(openDialog()->findChild<QWidget *>(QStringLiteral("quitGuardRetry")), nullptr);
    tap("quitGuardQuit");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !root.window().isVisible(); }, 20000));
}

// On the scouting screen with a folder that refuses the data file and the draft: no question is
// asked, each file is tried once, and what was lost is logged once; the rest of the quit (the
// drain of aboutToQuit, the form's last draft, the destructors) tries nothing again.
TEST_F(QuitGuardTest, AQuitSignalOnAFailingFolderTriesEachFileOnceAndLogsTheLossOnce) {
    static CountingGate gate;
    makeContext(QStringLiteral("http://127.0.0.1:9"), {}, {}, &gate);
    TessalyApp &root = startLoaded();
    notifier().publish(withAGameOnCourt(951));
    notifier().flushAndDrain();
    root.window().pushPage(new ScoutScreen(*context, 970));
    settle();
    const QString file = notifier().store().filePath();
    const QString draftFile = context->training().draftStore().filePath();
    block(file);
    block(draftFile);
    const Json draft{{"note", "saltos"}};
    EXPECT_THROW(runTask(context->training().writeDraft(draft)), std::exception);
    notifier().addEvent(EventType::fg2Made, 961);

    const qsizetype modalsBefore = modalsOpen();
    const int askedBefore = gate.asked;
    const QtMessageHandler previous = qInstallMessageHandler(keepWarning);
    warnings().clear();
    EXPECT_FALSE(app->quitGuard().writeBeforeForcedQuit());
    // A try asks before it writes its temporary file and again before its rename, which the
    // folder in the file's place refuses.
    EXPECT_EQ(gate.asked - askedBefore, 4) << "one try of the data file and one of the draft";
    settle();
    EXPECT_EQ(modalsOpen(), modalsBefore);
    EXPECT_EQ(openDialog(), nullptr);
    // What aboutToQuit runs, the open form's last draft, then the teardown.
    notifier().flushAndDrain();
    context->training().writeDraftNow(draft);
    app.reset();
    settle();
    context.reset();
    qInstallMessageHandler(previous);
    EXPECT_EQ(gate.asked - askedBefore, 4);
    const auto count = [](const QString &text) {
        return std::count_if(warnings().cbegin(), warnings().cend(),
                             [&](const QString &line) { return line.contains(text); });
    };
    // Folders stand where both files go: each is named as a whole file that went.
    EXPECT_EQ(count(QStringLiteral("o arquivo de dados (") + file +
                    QStringLiteral(") não foi salvo no disco")),
              1)
        << warnings().join(u'\n').toStdString();
    EXPECT_EQ(count(QStringLiteral("o rascunho de treino (") + draftFile +
                    QStringLiteral(") não foi salvo no disco")),
              1)
        << warnings().join(u'\n').toStdString();
    unblock(file);
    unblock(draftFile);
}

// The training file removed under the application, alone or with its data folder: the window's
// close writes it back, with the session saved before waiting to be sent, and asks nothing.
TEST_F(QuitGuardTest, ClosingWritesBackTheTrainingSessionsOfAFileThatWent) {
    const struct {
        const char *name;
        bool folder;
        qint64 id;
    } cases[] = {{"the file removed", false, 41}, {"the data folder removed", true, 42}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TessalyApp &root = startLoaded();
        saveTrainingSession(c.id);
        const LocalStore &file = context->training().fileStore();
        if (c.folder)
            ASSERT_TRUE(QDir(file.folder()).removeRecursively());
        else
            ASSERT_TRUE(QFile::remove(file.filePath()));
        EXPECT_FALSE(context->training().isFileOnDisk());

        EXPECT_TRUE(root.window().close());
        EXPECT_FALSE(root.window().isVisible());
        EXPECT_EQ(openDialog(), nullptr);
        EXPECT_TRUE(context->training().isFileOnDisk());
        EXPECT_TRUE(sessionWaitingOnDisk(c.id));
    }
}

// A data folder that cannot take the training file back (a file stands where the folder goes,
// which stops every user, root included): the question names the file, and leaving anyway logs
// its loss once; nothing writes it again in this run.
TEST_F(QuitGuardTest, TrainingSessionsTheFolderCannotTakeAreNamedAndGivenUp) {
    TessalyApp &root = startLoaded();
    saveTrainingSession(51);
    TrainingStore &training = context->training();
    const QString folder = training.fileStore().folder();
    const QString path = training.fileStore().filePath();
    ASSERT_TRUE(QDir(folder).removeRecursively());
    QFile blocker(folder);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    EXPECT_FALSE(root.window().close());
    ASSERT_TRUE(QTest::qWaitFor([&] { return openDialog() != nullptr; }, 20000));
    const QString said = root.quitGuard().diskRefusedText();
    EXPECT_TRUE(said.contains(path)) << said.toStdString();
    EXPECT_TRUE(root.quitGuard().cannotSaveText().isEmpty()) << "a try may still save it";
    const QStringList texts = dialogTexts();
    EXPECT_TRUE(texts.contains(said)) << texts.join(u'|').toStdString();
    EXPECT_NE(openDialog()->findChild<QWidget *>(QStringLiteral("quitGuardRetry")), nullptr);

    ASSERT_TRUE(quitAnywayKeepingWarnings());
    const QString lost = QStringLiteral("ERRO ao encerrar: o arquivo de treinos (") + path;
    EXPECT_EQ(std::count_if(warnings().cbegin(), warnings().cend(),
                            [&](const QString &line) { return line.contains(lost); }),
              1)
        << warnings().join(u'\n').toStdString();

    // With the folder free again, neither a step nor another quit writes the file.
    ASSERT_TRUE(QFile::remove(folder));
    EXPECT_THROW(runTask(training.appendSaved(Json::array(), Json::object())), LocalStoreError);
    EXPECT_FALSE(training.flushFileBlocking());
    EXPECT_FALSE(QFile::exists(path));
}

// A gate the test shuts: the folder takes no file, as a full disk or one made read-only.
class ShutGate final : public FolderWriteGate {
public:
    bool mayWrite() override { return open; }
    std::atomic<bool> open{true};
};

// A file of the coach's not at its path when the window closes (a folder stands there, or it
// was removed and the folder takes nothing): the question and the log of "Sair mesmo assim"
// name the file, what stands there, and all that goes with it; the latest changes are spoken of
// only where the file is at its path.
TEST_F(QuitGuardTest, AFileNotAtItsPathIsNamedWithAllThatGoesWithIt) {
    enum class File { data, draft, training };
    // inPlace: the file this run wrote, or one without the sessions that wait (training).
    enum class How { folder, removed, inPlace };
    const struct {
        const char *name;
        File file;
        How how;
        // "@" stands for the file's path.
        const char *asked;
        const char *logged;
    } cases[] = {
        {"data file, a folder in its place", File::data, How::folder,
         "O arquivo de dados (@) não está no lugar: uma pasta ocupa o lugar dele. Se sair agora, "
         "os times, jogadores e jogos deste aparelho serão perdidos.",
         "ERRO ao encerrar: o arquivo de dados (@) não foi salvo no disco: uma pasta ocupa o "
         "lugar dele; os times, jogadores e jogos deste aparelho se perderam"},
        {"data file, removed", File::data, How::removed,
         "O arquivo de dados (@) não está no lugar. Se sair agora, os times, jogadores e jogos "
         "deste aparelho serão perdidos.",
         "ERRO ao encerrar: o arquivo de dados (@) não foi salvo no disco; os times, jogadores e "
         "jogos deste aparelho se perderam"},
        {"data file, in its place", File::data, How::inPlace,
         "O disco não aceitou as últimas alterações. Se sair agora, elas serão perdidas.",
         "ERRO ao encerrar: as últimas alterações não foram salvas no disco e se perderam"},
        {"draft, a folder in its place", File::draft, How::folder,
         "O rascunho de treino (@) não está no lugar: uma pasta ocupa o lugar dele. Se sair "
         "agora, o que foi preenchido no formulário de treino será perdido.",
         "ERRO ao encerrar: o rascunho de treino (@) não foi salvo no disco: uma pasta ocupa o "
         "lugar dele; o que foi preenchido no formulário de treino se perdeu"},
        {"draft, removed", File::draft, How::removed,
         "O rascunho de treino (@) não está no lugar. Se sair agora, o que foi preenchido no "
         "formulário de treino será perdido.",
         "ERRO ao encerrar: o rascunho de treino (@) não foi salvo no disco; o que foi preenchido "
         "no formulário de treino se perdeu"},
        {"training file, a folder in its place", File::training, How::folder,
         "O arquivo de treinos (@) não está no lugar: uma pasta ocupa o lugar dele. Se sair "
         "agora, as sessões de treino que esperam envio serão perdidas.",
         "ERRO ao encerrar: o arquivo de treinos (@) não foi salvo no disco: uma pasta ocupa o "
         "lugar dele; as sessões de treino que esperavam envio se perderam"},
        {"training file, removed", File::training, How::removed,
         "O arquivo de treinos (@) não está no lugar. Se sair agora, as sessões de treino que "
         "esperam envio serão perdidas.",
         "ERRO ao encerrar: o arquivo de treinos (@) não foi salvo no disco; as sessões de treino "
         "que esperavam envio se perderam"},
        {"training file, another in its place", File::training, How::inPlace,
         "O disco não aceitou as sessões de treino que esperam envio, do arquivo de treinos (@). "
         "Se sair agora, elas serão perdidas.",
         "ERRO ao encerrar: o arquivo de treinos (@) não foi salvo no disco e as sessões de "
         "treino dele se perderam"},
    };
    // Gates outlive the contexts that carry them; the fixture's context goes after the body.
    static ShutGate gate;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        app.reset();
        settle();
        context.reset();
        gate.open = true;
        ASSERT_TRUE(QDir(dir.filePath(QStringLiteral("data"))).removeRecursively());
        makeContext(QStringLiteral("http://127.0.0.1:9"), {}, {}, &gate);
        TessalyApp &root = startLoaded();
        TrainingStore &training = context->training();
        QString path;
        switch (c.file) {
        case File::data:
            addTeam(1301, QStringLiteral("Gaviões"));
            notifier().flushAndDrain();
            path = notifier().store().filePath();
            break;
        case File::draft:
            runTask(training.writeDraft(Json{{"note", "saltos"}}));
            path = training.draftStore().filePath();
            break;
        case File::training:
            saveTrainingSession(61);
            path = training.fileStore().filePath();
            break;
        }
        ASSERT_TRUE(QFile::exists(path));
        if (c.how == How::folder) {
            block(path);
        } else {
            if (c.how == How::removed) {
                ASSERT_TRUE(QFile::remove(path));
            } else if (c.file == File::training) {
                putWithoutSessions(path);
            }
            gate.open = false;
        }
        // An edit after the file went.
        if (c.file == File::data) addTeam(1302, QStringLiteral("Corujas"));

        EXPECT_FALSE(root.window().close());
        ASSERT_TRUE(QTest::qWaitFor([&] { return openDialog() != nullptr; }, 20000));
        const QStringList texts = dialogTexts();
        const QString asked = QString::fromUtf8(c.asked).replace(u'@', path);
        EXPECT_TRUE(texts.contains(asked)) << texts.join(u'|').toStdString();
        EXPECT_NE(openDialog()->findChild<QWidget *>(QStringLiteral("quitGuardRetry")), nullptr);

        ASSERT_TRUE(quitAnywayKeepingWarnings());
        const QString logged = QString::fromUtf8(c.logged).replace(u'@', path);
        EXPECT_TRUE(warnings().contains(logged)) << warnings().join(u'\n').toStdString();
        gate.open = true;
    }
}

// The data folder's permissions taken away with the coach's files written in it (made
// unopenable, or read-only), then edits, or a pass that sends the waiting sessions: the question
// and the log of "Sair mesmo assim" name the folder and why it cannot be opened, and only what this
// run has not written there, never a file that went: the files in place hold what was written
// before. Sessions the server took whose outcome the file did not take are not lost: they are sent
// again at the next start. A write the read-only folder refuses of what its file holds already
// puts nothing at stake; one of anything else does. With nothing unwritten the window closes
// without a question. Root opens and writes in any folder: the case needs an ordinary user.
TEST_F(QuitGuardTest, AFolderThatCannotBeOpenedPutsOnlyWhatIsUnwrittenAtStake) {
    {
        const QString probe = dir.filePath(QStringLiteral("fechada"));
        ASSERT_TRUE(QDir().mkpath(probe));
        ASSERT_TRUE(QFile::setPermissions(probe, QFileDevice::Permissions()));
        const bool opens = ::access(QFile::encodeName(probe).constData(), R_OK | X_OK) == 0;
        ASSERT_TRUE(QFile::setPermissions(probe, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                     QFileDevice::ExeOwner));
        if (opens) GTEST_SKIP() << "this user opens a folder whatever its permissions (root)";
    }
    enum class Folder { closed, readOnly };
    // What became of the training file's three waiting sessions: nothing, a pass sent them after
    // the folder changed, or the file was removed before and a step saw it go.
    enum class Sessions { written, sent, gone };
    const struct {
        const char *name;
        Folder folder;
        // Edits after the folder changed: a team added, a draft given.
        bool data;
        bool draft;
        Sessions sessions;
        // "@d", "@r" and "@t" stand for the files' paths, "@f" for the folder; none: no question.
        const char *asked;
        std::vector<const char *> logged;
        // After the folder changed, the state published again and a draft given again, each as
        // its file holds it (a synchronisation that changed nothing, the form's draft at a focus
        // change): the draft file was left by an earlier run.
        bool again = false;
    } cases[] = {
        {"everything written", Folder::closed, false, false, Sessions::written, nullptr, {}},
        {"the data file",
         Folder::closed,
         true,
         false,
         Sessions::written,
         "Não foi possível salvar o arquivo de dados (@d): a pasta @f não pode ser aberta "
         "(Permission denied). Se sair agora, as últimas alterações serão perdidas.",
         {"ERRO ao encerrar: o arquivo de dados (@d) não foi salvo no disco: a pasta @f não pode "
          "ser aberta (Permission denied); as últimas alterações dele se perderam"}},
        {"the draft",
         Folder::closed,
         false,
         true,
         Sessions::written,
         "Não foi possível salvar o rascunho de treino (@r): a pasta @f não pode ser aberta "
         "(Permission denied). Se sair agora, as últimas alterações serão perdidas.",
         {"ERRO ao encerrar: o rascunho de treino (@r) não foi salvo no disco: a pasta @f não "
          "pode ser aberta (Permission denied); as últimas alterações dele se perderam"}},
        {"sessions sent",
         Folder::closed,
         false,
         false,
         Sessions::sent,
         "Não foi possível salvar o arquivo de treinos (@t): a pasta @f não pode ser aberta "
         "(Permission denied). Se sair agora, as sessões de treino que o servidor já recebeu "
         "serão enviadas de novo, com os mesmos valores, na próxima vez que o Tessaly abrir.",
         {"ERRO ao encerrar: o arquivo de treinos (@t) não foi salvo no disco: a pasta @f não "
          "pode ser aberta (Permission denied); as sessões de treino que o servidor já recebeu "
          "serão enviadas de novo, com os mesmos valores, na próxima vez que o Tessaly abrir"}},
        {"the data file and sessions sent",
         Folder::closed,
         true,
         false,
         Sessions::sent,
         "Não foi possível salvar o arquivo de dados (@d) e o arquivo de treinos (@t): a pasta "
         "@f não pode ser aberta (Permission denied). Se sair agora, as últimas alterações serão "
         "perdidas, e as sessões de treino que o servidor já recebeu serão enviadas de novo, com "
         "os mesmos valores, na próxima vez que o Tessaly abrir.",
         {"ERRO ao encerrar: o arquivo de dados (@d) não foi salvo no disco: a pasta @f não pode "
          "ser aberta (Permission denied); as últimas alterações dele se perderam",
          "ERRO ao encerrar: o arquivo de treinos (@t) não foi salvo no disco: a pasta @f não "
          "pode ser aberta (Permission denied); as sessões de treino que o servidor já recebeu "
          "serão enviadas de novo, com os mesmos valores, na próxima vez que o Tessaly abrir"}},
        {"all three, the training file gone",
         Folder::closed,
         true,
         true,
         Sessions::gone,
         "Não foi possível salvar o arquivo de dados (@d), o rascunho de treino (@r) e o arquivo "
         "de treinos (@t): a pasta @f não pode ser aberta (Permission denied). Se sair agora, as "
         "últimas alterações e as sessões de treino que esperam envio serão perdidas.",
         {"ERRO ao encerrar: o arquivo de dados (@d) não foi salvo no disco: a pasta @f não pode "
          "ser aberta (Permission denied); as últimas alterações dele se perderam",
          "ERRO ao encerrar: o rascunho de treino (@r) não foi salvo no disco: a pasta @f não "
          "pode ser aberta (Permission denied); as últimas alterações dele se perderam",
          "ERRO ao encerrar: o arquivo de treinos (@t) não foi salvo no disco: a pasta @f não "
          "pode ser aberta (Permission denied); as sessões de treino que esperavam envio se "
          "perderam"}},
        {"sessions sent, the folder read-only",
         Folder::readOnly,
         false,
         false,
         Sessions::sent,
         "O disco não aceitou o registro do envio, no arquivo de treinos (@t), das sessões de "
         "treino que o servidor já recebeu. Se sair agora, elas serão enviadas de novo, com os "
         "mesmos valores, na próxima vez que o Tessaly abrir.",
         {"ERRO ao encerrar: o arquivo de treinos (@t) não foi salvo no disco; as sessões de "
          "treino que o servidor já recebeu serão enviadas de novo, com os mesmos valores, na "
          "próxima vez que o Tessaly abrir"}},
        {"sessions sent, the folder read-only, the data and the draft written again",
         Folder::readOnly,
         false,
         false,
         Sessions::sent,
         "O disco não aceitou o registro do envio, no arquivo de treinos (@t), das sessões de "
         "treino que o servidor já recebeu. Se sair agora, elas serão enviadas de novo, com os "
         "mesmos valores, na próxima vez que o Tessaly abrir.",
         {"ERRO ao encerrar: o arquivo de treinos (@t) não foi salvo no disco; as sessões de "
          "treino que o servidor já recebeu serão enviadas de novo, com os mesmos valores, na "
          "próxima vez que o Tessaly abrir"},
         true},
        {"the data file, the folder read-only",
         Folder::readOnly,
         true,
         false,
         Sessions::written,
         "O disco não aceitou as últimas alterações. Se sair agora, elas serão perdidas.",
         {"ERRO ao encerrar: as últimas alterações não foram salvas no disco e se perderam"}},
    };
    ServerProcess server;
    int accounts = 0;
    const QString data = dir.filePath(QStringLiteral("data"));
    const auto open = [&] {
        QFile::setPermissions(data, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                        QFileDevice::ExeOwner);
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        app.reset();
        settle();
        context.reset();
        open();
        ASSERT_TRUE(QDir(data).removeRecursively());
        makeContext(server.baseUrl());
        TessalyApp &root = startLoaded();
        TrainingStore &training = context->training();
        // Each account its own sessions: the server refuses one that another account sent.
        const QString owner = QStringLiteral("pasta%1@exemplo.com").arg(++accounts);
        const qint64 first = 100 * accounts;
        const QList<qint64> ids{first, first + 1, first + 2};
        if (c.sessions == Sessions::sent) {
            ASSERT_TRUE(registerConfirmed(context->auth(), server, owner).success);
            notifier().onLoggedIn(owner);
        }
        addTeam(1401, QStringLiteral("Gaviões"));
        notifier().flushAndDrain();
        for (const qint64 id : ids) saveTrainingSession(id);
        if (c.sessions == Sessions::gone) {
            ASSERT_TRUE(QFile::remove(training.fileStore().filePath()));
            EXPECT_EQ(runTask(training.pendingCount(std::nullopt)), 3);
        }
        const QString folder = notifier().store().folder();
        ASSERT_EQ(training.fileStore().folder(), folder);
        ASSERT_EQ(training.draftStore().folder(), folder);
        const auto withPaths = [&](const char *text) {
            return QString::fromUtf8(text)
                .replace(QStringLiteral("@d"), notifier().store().filePath())
                .replace(QStringLiteral("@r"), training.draftStore().filePath())
                .replace(QStringLiteral("@t"), training.fileStore().filePath())
                .replace(QStringLiteral("@f"), folder);
        };
        const Json draft{{"note", "saltos"}};
        if (c.again) {
            QFile earlier(training.draftStore().filePath());
            ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
            ASSERT_GT(earlier.write(QByteArray::fromStdString(draft.dump())), 0);
        }
        ASSERT_TRUE(QTest::qWaitFor([&] { return !notifier().isWriting(); }, 20000));
        ASSERT_TRUE(QFile::setPermissions(
            folder, c.folder == Folder::closed ? QFileDevice::Permissions()
                                               : QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        if (c.again) {
            notifier().publish(notifier().state());
            EXPECT_NO_THROW(runTask(training.writeDraft(draft)));
        }
        if (c.data) addTeam(1402, QStringLiteral("Corujas"));
        if (c.draft) {
            EXPECT_ANY_THROW(runTask(training.writeDraft(Json{{"note", "saltos"}})));
        }
        if (c.sessions == Sessions::sent) {
            const TrainingDrainResult pass = runTask(training.drainPending(owner));
            EXPECT_TRUE(pass.ran);
            EXPECT_FALSE(pass.failure);
            EXPECT_EQ(pass.waiting, 3);
            EXPECT_EQ(pass.stillPending, 0);
            EXPECT_TRUE(pass.refused.isEmpty());
        }

        if (c.asked == nullptr) {
            EXPECT_TRUE(root.window().close());
            EXPECT_FALSE(root.window().isVisible());
            EXPECT_EQ(openDialog(), nullptr);
        } else {
            EXPECT_FALSE(root.window().close());
            ASSERT_TRUE(QTest::qWaitFor([&] { return openDialog() != nullptr; }, 20000));
            const QStringList texts = dialogTexts();
            EXPECT_TRUE(texts.contains(withPaths(c.asked))) << texts.join(u'|').toStdString();
            EXPECT_NE(openDialog()->findChild<QWidget *>(QStringLiteral("quitGuardRetry")),
                      nullptr);

            ASSERT_TRUE(quitAnywayKeepingWarnings());
            QStringList logged;
            for (const QString &line : warnings())
                if (line.startsWith(QStringLiteral("ERRO ao encerrar: "))) logged << line;
            QStringList expected;
            for (const char *line : c.logged) expected << withPaths(line);
            EXPECT_EQ(logged, expected) << logged.join(u'\n').toStdString();
        }
        // The files are where they were, with what reached them before the folder changed: the
        // sessions the server took still wait there, as the words say.
        open();
        EXPECT_TRUE(teamOnDisk(1401));
        EXPECT_FALSE(teamOnDisk(1402));
        for (const qint64 id : ids) {
            EXPECT_EQ(sessionWaitingOnDisk(id), c.sessions != Sessions::gone) << id;
        }
    }
    open();
}

// The real run of `main`, of a coach who came from the product's former name (its folder, with
// a training file, is still there; this name's file was copied from it long ago): a session saved
// with no server to send it to, then its file, or the whole data folder, removed, and another
// session saved, whose step reads the file again; a quit signal writes the file back with both
// waiting, and the former file is not copied in.
TEST(QuitGuardProcess, AQuitSignalWritesBackTheTrainingSessionsOfAFileThatWent) {
    const struct {
        const char *name;
        bool folder;
    } cases[] = {{"the file removed", false}, {"the data folder removed", true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Home home;
        const QString path = QDir(home.folder).filePath(QLatin1String(TrainingStore::kFileName));
        const QString formerFolder =
            QString(home.folder).replace(QStringLiteral("Tessaly"), QStringLiteral("Varnholt"));
        ASSERT_TRUE(QDir().mkpath(formerFolder));
        {
            QFile former(QDir(formerFolder).filePath(QLatin1String(TrainingStore::kFileName)));
            ASSERT_TRUE(former.open(QIODevice::WriteOnly));
            former.write(R"({"sessions":[],"former":1})");
            QFile own(path);
            ASSERT_TRUE(own.open(QIODevice::WriteOnly));
            own.write(R"({"sessions":[]})");
        }
        Driven app(home.launchDriven());
        ASSERT_TRUE(app.waitFor("ready")) << app.errors().toStdString();
        ASSERT_EQ(app.ask("train 71", "train"), QByteArray("1")) << app.errors().toStdString();
        ASSERT_TRUE(QFile::exists(path));
        if (c.folder)
            ASSERT_TRUE(QDir(home.folder).removeRecursively());
        else
            ASSERT_TRUE(QFile::remove(path));
        ASSERT_EQ(app.ask("train 72", "train"), QByteArray("2")) << app.errors().toStdString();

        sendSignal(app.process(), SIGTERM);
        ASSERT_TRUE(ended(app.process())) << app.errors().toStdString();
        EXPECT_EQ(app.process().exitCode(), 0) << app.errors().toStdString();
        QFile written(path);
        ASSERT_TRUE(written.open(QIODevice::ReadOnly)) << app.errors().toStdString();
        const Json file = Json::parse(written.readAll().toStdString(), nullptr, false);
        for (const qint64 id : {71, 72}) EXPECT_TRUE(waitingIn(file, id)) << id;
        EXPECT_FALSE(file.contains("former"));
    }
}

// Reading the training file grows with the sessions it holds, on the window's thread: the close
// looks at it once, and the question's words come from that look, not from reads of their own.
TEST_F(QuitGuardTest, TheQuestionLooksAtTheTrainingFileOnce) {
    static ShutGate gate;
    makeContext(QStringLiteral("http://127.0.0.1:9"), {}, {}, &gate);
    TessalyApp &root = startLoaded();
    saveTrainingSession(71);
    TrainingStore &training = context->training();
    const QString path = training.fileStore().filePath();
    putWithoutSessions(path);
    gate.open = false;

    FolderEvents watch = FolderEvents::opens(training.fileStore().folder());
    const auto opens = [&] { return watch.count(training.fileStore().fileName()); };
    // What one look of a close needs: the write-back's try, then whether the file is on disk.
    EXPECT_FALSE(training.flushFileBlocking());
    EXPECT_FALSE(training.isFileOnDisk());
    const int oneLook = opens();
    EXPECT_GT(oneLook, 0);
    EXPECT_FALSE(root.window().close());
    ASSERT_TRUE(QTest::qWaitFor([&] { return openDialog() != nullptr; }, 20000));
    EXPECT_EQ(opens() - oneLook, oneLook);
    tap("quitGuardStay");
    ASSERT_TRUE(QTest::qWaitFor([&] { return answered(); }, 20000));
    gate.open = true;
}

// The real run of `main`: an edit written, then a folder put where the data file was: a quit
// signal ends the run in order, and its log names the data file, what stands there, and the
// teams, players and games of this device that went with it.
TEST(QuitGuardProcess, AQuitSignalNamesADataFileThatIsNotAtItsPath) {
    Home home;
    Driven app(home.launchDriven());
    ASSERT_TRUE(app.waitFor("ready")) << app.errors().toStdString();
    ASSERT_EQ(app.ask("theme lightWarm", "theme"), QByteArray("lightWarm"));
    ASSERT_EQ(app.ask("flush", "flushed"), QByteArray("1")) << app.errors().toStdString();
    const QString path = home.dataPath();
    ASSERT_TRUE(QFile::remove(path));
    ASSERT_TRUE(QDir().mkpath(path + QStringLiteral("/ocupado")));

    sendSignal(app.process(), SIGTERM);
    ASSERT_TRUE(ended(app.process())) << app.errors().toStdString();
    EXPECT_EQ(app.process().exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(app.process().exitCode(), 0) << app.errors().toStdString();
    EXPECT_FALSE(QFile::exists(home.lockPath()));
    const QString logged = QStringLiteral("ERRO ao encerrar: o arquivo de dados (") + path +
                           QStringLiteral(") não foi salvo no disco: uma pasta ocupa o lugar dele; "
                                          "os times, jogadores e jogos deste aparelho se perderam");
    EXPECT_TRUE(QString::fromUtf8(app.errors()).split(u'\n').contains(logged))
        << app.errors().toStdString();
}

// The real run of `main` asked to quit by a stream of signals, as a log-out that repeats its
// request does: every signal after the first belongs to the quit under way, up to the process's
// very end, and the run ends in order, with the data written and the lock gone. (Before its
// window is up, while it takes the folder, a signal's default action ends a launch that has
// written nothing: the stream starts once the run is ready.)
TEST(QuitGuardProcess, QuitSignalsThatKeepComingEndTheRunInOrder) {
    for (const int number : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(number);
        Home home;
        Driven driven(home.launchDriven());
        ASSERT_TRUE(driven.waitFor("ready")) << driven.errors().toStdString();
        QProcess &app = driven.process();
        int sent = 0;
        while (app.state() != QProcess::NotRunning) {
            ::kill(pid_t(app.processId()), number);
            ++sent;
            app.waitForFinished(1);
        }
        EXPECT_EQ(app.exitStatus(), QProcess::NormalExit) << "after " << sent << " signals";
        EXPECT_EQ(app.exitCode(), 0) << "after " << sent << " signals";
        EXPECT_FALSE(QFile::exists(home.lockPath()));
        EXPECT_TRUE(QFile::exists(home.dataPath()));
    }
}

// The real run of `main`: sessions wait to be sent, and the training file is put back older (a
// backup restored with its times), or as an empty list, or the data folder is made again with an
// empty file (a sync client's placeholder). The next save counts every waiting session, and a
// quit signal leaves them all in the file.
TEST(QuitGuardProcess, WaitingSessionsSurviveATrainingFilePutBackOlderOrEmpty) {
    enum class PutBack { olderCopy, emptyList, folderWithEmptyFile };
    const struct {
        const char *name;
        PutBack putBack;
    } cases[] = {{"an older copy", PutBack::olderCopy},
                 {"an empty list", PutBack::emptyList},
                 {"the folder made again with an empty file", PutBack::folderWithEmptyFile}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Home home;
        Driven app(home.launchDriven());
        ASSERT_TRUE(app.waitFor("ready")) << app.errors().toStdString();
        const QString path = QDir(home.folder).filePath(QLatin1String(TrainingStore::kFileName));
        const QString backup = home.dir.filePath(QStringLiteral("copia.json"));
        const auto copyKeepingTimes = [](const QString &from, const QString &to) {
            return QProcess::execute(QStringLiteral("cp"), {QStringLiteral("-p"), from, to}) == 0;
        };
        ASSERT_EQ(app.ask("train 70", "train"), QByteArray("1")) << app.errors().toStdString();
        ASSERT_TRUE(copyKeepingTimes(path, backup));
        ASSERT_EQ(app.ask("train 71", "train"), QByteArray("2")) << app.errors().toStdString();
        switch (c.putBack) {
        case PutBack::olderCopy:
            ASSERT_TRUE(copyKeepingTimes(backup, path));
            break;
        case PutBack::emptyList: {
            QFile empty(backup);
            ASSERT_TRUE(empty.open(QIODevice::WriteOnly | QIODevice::Truncate));
            empty.write(R"({"sessions":[]})");
            empty.close();
            ASSERT_TRUE(copyKeepingTimes(backup, path));
            break;
        }
        case PutBack::folderWithEmptyFile: {
            ASSERT_TRUE(QDir(home.folder).removeRecursively());
            ASSERT_TRUE(QDir().mkpath(home.folder));
            QFile placeholder(path);
            ASSERT_TRUE(placeholder.open(QIODevice::WriteOnly));
            break;
        }
        }
        ASSERT_EQ(app.ask("train 72", "train"), QByteArray("3")) << app.errors().toStdString();

        sendSignal(app.process(), SIGTERM);
        ASSERT_TRUE(ended(app.process())) << app.errors().toStdString();
        EXPECT_EQ(app.process().exitCode(), 0) << app.errors().toStdString();
        QFile written(path);
        ASSERT_TRUE(written.open(QIODevice::ReadOnly)) << app.errors().toStdString();
        const Json file = Json::parse(written.readAll().toStdString(), nullptr, false);
        for (const qint64 id : {70, 71, 72}) EXPECT_TRUE(waitingIn(file, id)) << id;
    }
}

} // namespace
} // namespace tessaly::test
