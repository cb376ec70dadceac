// A window whose data folder another Tessaly took: what its saves say and what closing it asks.
// The folder is held by the real lock, and taken on purpose by the lock of another launch put in
// its place; the screens are real widgets on the offscreen platform.
#include "app_fixture.h"

#include "core/auth/auth_service.h"
#include "core/platform/folder_lock.h"
#include "core/platform/single_instance.h"
#include "presentation/app/quit_guard.h"
#include "presentation/home/logic/picture_store.h"
#include "presentation/kit/app_buttons.h"
#include "presentation/kit/app_modal.h"
#include "presentation/kit/app_text.h"
#include "presentation/kit/user_feedback.h"
#include "presentation/scout/scout_screen.h"
#include "presentation/training/training_tab.h"
#include "presentation/training/training_widgets.h"
#include "support/state_samples.h"

#include <QFile>
#include <QLineEdit>
#include <QSignalSpy>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tessaly::test {
namespace {

constexpr qint64 kTeam = 1;
constexpr qint64 kGame = 20;

class FolderTakenTest : public AppTest {
protected:
    ~FolderTakenTest() override {
        // The window and the context ask the lock until they go: they go first.
        app.reset();
        settle();
        context.reset();
    }

    // A window over a folder this process holds, with a game on court in which player 11 has
    // scored, all of it on disk.
    TessalyApp &startHolding() {
        instance = std::make_unique<SingleInstance>(dir.filePath(QStringLiteral("data")));
        EXPECT_EQ(instance->acquire(), SingleInstance::Outcome::acquired);
        EXPECT_TRUE(instance->holdsLock());
        makeContext(QStringLiteral("http://127.0.0.1:9"), {}, {}, instance.get());
        TessalyApp::Options options = withCheck([]() -> QCoro::Task<UpdateCheckResult> {
            co_return UpdateCheckResult{std::nullopt, QStringLiteral("1.0.0")};
        });
        options.makeAuthFlow = [] { return new QWidget(); };
        TessalyApp &root = start(std::move(options));
        runTask(context->state().whenLoaded());
        EXPECT_TRUE(QTest::qWaitFor([&root] { return root.filesChecked(); }, 20000));

        AppState s = context->state().state();
        s.teams = {samples::team(kTeam, QStringLiteral("Leões"))};
        for (qint64 id = 11; id <= 15; ++id)
            s.players.append(samples::player(id, kTeam, QStringLiteral("atleta %1").arg(id), id));
        s.games = {samples::gameAgainst(kGame, kTeam, QStringLiteral("Tigres"))};
        s.selectedGameId = kGame;
        s.gameStarters.insert(kGame, {11, 12, 13, 14, 15});
        s.events = {samples::event(1, kGame, 11, EventType::fg2Made)};
        context->state().publish(s);
        context->state().flushAndDrain();
        EXPECT_TRUE(context->state().isStateOnDisk());
        return root;
    }

    // Another launch finds the lock file gone and puts its own in its place.
    void takeFolder() {
        ASSERT_TRUE(QFile::remove(instance->lockFilePath()));
        other = std::make_unique<FolderLock>(instance->lockFilePath());
        ASSERT_EQ(other->tryTake(), FolderLock::Take::taken);
    }

    // The dialogs open over the window, by name.
    QStringList openDialogs() const {
        QStringList names;
        for (AppModalRoute *route : app->window().openModals())
            if (!route->isClosing() && route->dialog()) names << route->dialog()->objectName();
        return names;
    }
    QWidget *openDialog() const {
        for (AppModalRoute *route : app->window().openModals())
            if (!route->isClosing() && route->dialog()) return route->dialog();
        return nullptr;
    }
    void tap(QWidget *target) {
        ASSERT_NE(target, nullptr);
        QTest::mouseClick(target, Qt::LeftButton, Qt::NoModifier, target->rect().center());
    }

    // A value typed for a player and saved through the tab's button and its confirmation, as a
    // coach saves; the toast the tab then shows.
    QString saveTraining(TrainingTab *tab, qint64 playerId, const QString &value) {
        tab->selectExercise(QStringLiteral("fis_peso"));
        for (training::MeasureRow *row : tab->rows())
            if (row->player().id == playerId) {
                QLineEdit *edit = row->valueField()->edit();
                edit->setFocus();
                QTest::keyClicks(edit, value);
            }
        AppButton *save = nullptr;
        for (AppButton *b : tab->findChildren<AppButton *>(QStringLiteral("saveButton")))
            if (b->isVisible()) save = b;
        EXPECT_TRUE(save && save->isEnabled());
        if (!save) return {};
        QSignalSpy saved(tab, &TrainingTab::saveFinished);
        tap(save);
        AppButton *confirm = nullptr;
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                confirm = app->window().findChild<AppButton *>(QStringLiteral("confirmSave"));
                return confirm && confirm->isVisible();
            },
            20000));
        tap(confirm);
        EXPECT_TRUE(saved.count() > 0 || saved.wait(20000));
        const AppToast *toast = currentAppToast(tab);
        return toast ? toast->message() : QString();
    }

    std::unique_ptr<SingleInstance> instance;
    std::unique_ptr<FolderLock> other;
};

// Nothing a window whose folder was taken saves can reach the disk, however much space it has:
// each failed save tells what was not saved and why, in the band's words.
TEST_F(FolderTakenTest, EverySaveAfterTheFolderWasTakenTellsTheBandsTruth) {
    TessalyApp &root = startHolding();
    runTask(context->auth().saveToken(QStringLiteral("tok"), QStringLiteral("tecnica@exemplo.com"),
                                      true));
    auto *tab = new TrainingTab(*context, [] {});
    root.window().pushPage(tab);
    ASSERT_TRUE(QTest::qWaitFor([&] { return tab->isReady() && !tab->isDraining(); }, 20000));
    takeFolder();

    const QString band = TessalyApp::folderTakenText();
    const struct {
        const char *what;
        std::function<QString()> save;
        QString said;
    } saves[] = {
        {"the training form's Salvar", [&] { return saveTraining(tab, 11, QStringLiteral("70")); },
         QStringLiteral("Não foi possível salvar o treino neste aparelho. ") + band},
        // No server answers: the finished game waits in the data file's queue, which is refused.
        {"finishing the game",
         [&] { return runTask(context->state().saveCurrentGameToServer()).message; },
         QStringLiteral("Não foi possível gravar o jogo neste aparelho. ") + band},
    };
    for (const auto &save : saves) {
        SCOPED_TRACE(save.what);
        EXPECT_EQ(save.save().toStdString(), save.said.toStdString());
    }
    EXPECT_TRUE(context->dataFolderLost());
    EXPECT_FALSE(tab->form().values.isEmpty()) << "the typed value stays in the form";
    EXPECT_EQ(context->state().state().games.first().status, QStringLiteral("in_progress"));

    // A picture meets the same gate and brings back the same cause for its dialog's words.
    SaveFailure cause = SaveFailure::disk;
    EXPECT_EQ(home::saveImageBytesToDisk("png", QStringLiteral("team_1_1.png"),
                                         context->dataFolder(), context->writeGate(), &cause),
              std::nullopt);
    EXPECT_EQ(cause, SaveFailure::folderTaken);
}

// A copy of the window's own lock moved over it (a sync, backup or restore tool copies the file,
// its time kept, and moves the copy into place): it names this very process, so the window holds
// it on, its native lock included, and goes on saving, with no band.
TEST_F(FolderTakenTest, ACopyOfItsOwnLockPutInItsPlaceKeepsItSaving) {
    TessalyApp &root = startHolding();
    const QByteArray lockPath = QFile::encodeName(instance->lockFilePath());
    const QByteArray copyPath = lockPath + ".copia";
    ASSERT_TRUE(QFile::copy(QFile::decodeName(lockPath), QFile::decodeName(copyPath)));
    struct stat written;
    ASSERT_EQ(::stat(lockPath.constData(), &written), 0);
    const timespec times[2] = {written.st_atim, written.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, copyPath.constData(), times, 0), 0);
    ASSERT_EQ(::rename(copyPath.constData(), lockPath.constData()), 0);

    context->state().addEvent(EventType::fg3Made, 12);
    context->state().flushAndDrain();
    EXPECT_TRUE(context->state().isStateOnDisk());
    const AppState disk = AppState::decode(context->state().store().readBlocking().value_or("{}"));
    EXPECT_EQ(std::count_if(disk.events.begin(), disk.events.end(),
                            [](const GameEvent &e) { return e.type == EventType::fg3Made; }),
              1);
    EXPECT_FALSE(context->dataFolderLost());
    EXPECT_EQ(root.window().lastingNotice(), nullptr);
    const int probe = ::open(lockPath.constData(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(probe, 0);
    EXPECT_NE(::flock(probe, LOCK_EX | LOCK_NB), 0) << "the copy is held natively";
    ::close(probe);
}

// Closing a window in the middle of a game after another Tessaly took the folder: one question,
// the window's, in its band's words, whatever the answer; the scouting screen's exit question,
// which sends the coach back to this window's home card, is not asked.
TEST_F(FolderTakenTest, AWindowThatLostItsFolderAsksOneQuestionAtClose) {
    TessalyApp &root = startHolding();
    root.window().pushPage(new ScoutScreen(*context, kGame));
    settle();
    context->state().addEvent(EventType::fg3Made, 12);
    takeFolder();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const AppLastingNotice *notice = root.window().lastingNotice();
            return notice && notice->message() == TessalyApp::folderTakenText();
        },
        20000));

    for (const char *answer : {"quitGuardStay", "quitGuardQuit"}) {
        SCOPED_TRACE(answer);
        EXPECT_FALSE(root.window().close());
        ASSERT_TRUE(QTest::qWaitFor([&] { return !openDialogs().isEmpty(); }, 20000));
        settle();
        EXPECT_EQ(openDialogs().join(u',').toStdString(), "quitGuardDialog");
        QWidget *dialog = openDialog();
        ASSERT_NE(dialog, nullptr);
        QStringList texts;
        for (const AppText *t : dialog->findChildren<AppText *>()) texts << t->text();
        EXPECT_TRUE(texts.contains(QuitGuard::folderTakenTitle()))
            << texts.join(u'|').toStdString();
        EXPECT_TRUE(texts.contains(QuitGuard::folderTakenText())) << texts.join(u'|').toStdString();
        EXPECT_EQ(dialog->findChild<QWidget *>(QStringLiteral("quitGuardRetry")), nullptr);
        tap(dialog->findChild<QWidget *>(QString::fromLatin1(answer)));
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return !root.quitGuard().isAsking() && openDialogs().isEmpty(); }, 20000));
    }
    EXPECT_TRUE(QTest::qWaitFor([&] { return !root.window().isVisible(); }, 20000));
}

} // namespace
} // namespace tessaly::test
