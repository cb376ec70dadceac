// Data files that are there but cannot be read, met by the real application window: the kit's
// dialog says so and names the folder, and nothing is written over them in that run, edits
// and quitting included. A folder in a file's place and a link that leads to itself stop every
// user, root included.
#include "app_fixture.h"

#include "core/training/training_store.h"
#include "presentation/app/quit_guard.h"
#include "presentation/kit/app_modal.h"
#include "presentation/kit/app_text.h"
#include "support/state_samples.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace tessaly::test {
namespace {

class UnreadableFilesTest : public AppTest {
protected:
    QString folder() const { return dir.filePath(QStringLiteral("data")); }
    QString dataPath() const {
        return folder() + u'/' + QString::fromLatin1(AppStateNotifier::kDataFileName);
    }
    QString trainingPath() const {
        return folder() + u'/' + QString::fromLatin1(TrainingStore::kFileName);
    }

    TessalyApp &startApp() {
        makeContext(QStringLiteral("http://127.0.0.1:9"));
        TessalyApp::Options options = withCheck([]() -> QCoro::Task<UpdateCheckResult> {
            co_return UpdateCheckResult{std::nullopt, QStringLiteral("1.0.0")};
        });
        options.makeAuthFlow = [] { return new QWidget(); };
        TessalyApp &root = start(std::move(options));
        EXPECT_TRUE(QTest::qWaitFor([&root] { return root.filesChecked(); }, 20000));
        return root;
    }
    void stop() {
        app.reset();
        settle();
        context.reset();
    }

    QWidget *dialog(const char *name) const {
        for (AppModalRoute *route : app->window().openModals())
            if (!route->isClosing() && route->dialog() &&
                route->dialog()->objectName() == QString::fromLatin1(name))
                return route->dialog();
        return nullptr;
    }
    static QStringList textsOf(QWidget *widget) {
        QStringList texts;
        for (AppText *t : widget->findChildren<AppText *>()) texts << t->text();
        return texts;
    }
    void tap(const char *dialogName, const char *button) {
        QWidget *d = dialog(dialogName);
        ASSERT_NE(d, nullptr) << dialogName;
        auto *target = d->findChild<QWidget *>(QString::fromLatin1(button));
        ASSERT_NE(target, nullptr) << button;
        QTest::mouseClick(target, Qt::LeftButton, Qt::NoModifier, target->rect().center());
    }
};

TEST_F(UnreadableFilesTest, TheCoachIsToldAndNothingIsWrittenOverThem) {
    const struct {
        const char *name;
        bool data;
        bool training;
    } cases[] = {
        {"a folder where the data file goes", true, false},
        {"a training file that leads to itself", false, true},
        {"both", true, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QDir(folder()).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(folder()));
        if (c.data) {
            ASSERT_TRUE(QDir().mkpath(dataPath()));
            QFile inside(dataPath() + QStringLiteral("/dados.json"));
            ASSERT_TRUE(inside.open(QIODevice::WriteOnly));
            inside.write("{\"teams\":[]}");
        }
        if (c.training) {
            ASSERT_TRUE(QFile::link(trainingPath(), trainingPath()));
        }

        TessalyApp &root = startApp();
        ASSERT_TRUE(QTest::qWaitFor([&] { return dialog("unreadableFilesDialog"); }, 20000));
        const QStringList shown = textsOf(dialog("unreadableFilesDialog"));
        EXPECT_TRUE(shown.contains(TessalyApp::unreadableFilesTitle()))
            << shown.join(u'|').toStdString();
        const QString text = TessalyApp::unreadableFilesText(folder(), c.data, c.training);
        EXPECT_TRUE(shown.contains(text)) << shown.join(u'|').toStdString();
        EXPECT_TRUE(text.contains(folder()));
        tap("unreadableFilesDialog", "unreadableFilesOk");
        ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog("unreadableFilesDialog"); }, 20000));

        // A run with edits: a team, a training session, a draft.
        AppState s = context->state().state();
        s.teams.append(samples::team(5, QStringLiteral("Falcões")));
        context->state().publish(s);
        TrainingStore &training = context->training();
        const Json entries = Json::array(
            {training.newEntry(TrainingSession{1, 5, QDate(2024, 3, 10), QStringLiteral("fisico"),
                                               std::nullopt, std::nullopt},
                               {}, std::nullopt)});
        if (c.training)
            EXPECT_THROW(runTask(training.appendSaved(entries, Json::object())), LocalStoreError);
        else
            runTask(training.appendSaved(entries, Json::object()));

        // Closing: the data not on disk is said again, naming the file that could not be read,
        // without a try that cannot succeed in this run; leaving anyway writes nothing.
        root.window().close();
        if (c.data) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return dialog("quitGuardDialog"); }, 20000));
            QWidget *asked = dialog("quitGuardDialog");
            const QString named = root.quitGuard().cannotSaveText();
            EXPECT_TRUE(named.contains(dataPath())) << named.toStdString();
            EXPECT_TRUE(textsOf(asked).contains(named)) << textsOf(asked).join(u'|').toStdString();
            EXPECT_FALSE(textsOf(asked).contains(QuitGuard::bodyText()));
            EXPECT_EQ(asked->findChild<QWidget *>(QStringLiteral("quitGuardRetry")), nullptr);
            EXPECT_NE(asked->findChild<QWidget *>(QStringLiteral("quitGuardStay")), nullptr);
            tap("quitGuardDialog", "quitGuardQuit");
        }
        ASSERT_TRUE(QTest::qWaitFor([&] { return !root.window().isVisible(); }, 20000));
        stop();

        if (c.data) {
            EXPECT_TRUE(QFileInfo(dataPath()).isDir());
            EXPECT_EQ(QDir(dataPath()).entryList(QDir::Files), QStringList{"dados.json"});
        } else {
            EXPECT_TRUE(QFileInfo(dataPath()).isFile()) << "the readable data file is saved";
        }
        if (c.training) {
            EXPECT_TRUE(QFileInfo(trainingPath()).isSymLink());
            EXPECT_EQ(QFileInfo(trainingPath()).symLinkTarget(), trainingPath());
        }
        EXPECT_TRUE(QDir(folder()).entryList({QStringLiteral("*.tmp")}, QDir::Files).isEmpty());
        EXPECT_TRUE(QDir(folder()).entryList({QStringLiteral("*.corrupt")}, QDir::Files).isEmpty());
    }

    // Files that read, or are not there yet, say nothing.
    QDir(folder()).removeRecursively();
    startApp();
    EXPECT_EQ(dialog("unreadableFilesDialog"), nullptr);
    stop();
}

// The data file could not be read at start, and the training file with a session waiting went
// and cannot be written back yet: the question at close names the training file that went and
// the data file in the words of a file not read, and never says the disk refused the last
// changes.
TEST_F(UnreadableFilesTest, TheQuestionAboutTrainingSessionsTellsAnUnreadDataFileApart) {
    QDir(folder()).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(dataPath()));
    TessalyApp &root = startApp();
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog("unreadableFilesDialog"); }, 20000));
    tap("unreadableFilesDialog", "unreadableFilesOk");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog("unreadableFilesDialog"); }, 20000));
    AppState s = context->state().state();
    s.teams.append(samples::team(5, QStringLiteral("Falcões")));
    context->state().publish(s);
    TrainingStore &training = context->training();
    runTask(training.appendSaved(
        Json::array(
            {training.newEntry(TrainingSession{1, 5, QDate(2024, 3, 10), QStringLiteral("fisico"),
                                               std::nullopt, std::nullopt},
                               {}, std::nullopt)}),
        Json::object()));
    ASSERT_TRUE(QFile::remove(trainingPath()));
    // The folder is not this run's to write in any more, for now.
    training.fileStore().setWriteGate([] { return LocalStore::GateAnswer::notNow; });

    root.window().close();
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog("quitGuardDialog"); }, 20000));
    const QString asked = root.quitGuard().diskRefusedText();
    EXPECT_TRUE(root.quitGuard().cannotSaveText().isEmpty()) << "a try may save the sessions";
    EXPECT_TRUE(textsOf(dialog("quitGuardDialog")).contains(asked));
    EXPECT_TRUE(asked.startsWith(QStringLiteral("O arquivo de treinos (") + trainingPath() +
                                 QStringLiteral(") não está no lugar. Se sair agora, as sessões "
                                                "de treino que esperam envio serão perdidas.")))
        << asked.toStdString();
    EXPECT_TRUE(
        asked.contains(QStringLiteral("Não foi possível ler o arquivo de dados (") + dataPath()))
        << asked.toStdString();
    EXPECT_FALSE(asked.contains(QStringLiteral("últimas alterações nem"))) << asked.toStdString();
    tap("quitGuardDialog", "quitGuardQuit");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !root.window().isVisible(); }, 20000));
    stop();
}

} // namespace
} // namespace tessaly::test
