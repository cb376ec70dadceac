// Damaged files (the data file, the training file, the training draft) in a data folder whose
// disk is full: no copy of them can be kept, so nothing is
// written over them, the save says that it failed (the state stays in memory and the coach is
// told), and once there is room the copy is kept first and the save goes through.
#include "mount_namespace.h"

#include "core/app_context.h"
#include "core/app_state/app_state_notifier.h"
#include "core/training/training_store.h"
#include "support/run_task.h"
#include "support/state_samples.h"
#include "support/test_context.h"

#include <QSignalSpy>
#include <QTest>

namespace tessaly::test {
namespace {

QByteArray bytesAt(const QString &path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

void putAt(const QString &path, const QByteArray &bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

// A training file of many sessions waiting to be sent.
QByteArray trainingFileOf(TrainingStore &store, int sessions) {
    Json entries = Json::array();
    for (int i = 1; i <= sessions; ++i)
        entries.push_back(
            store.newEntry(TrainingSession{i, 5, QDate(2024, 3, 10), QStringLiteral("fisico"),
                                           std::nullopt, std::nullopt},
                           {TrainingMeasure{i * 10, i, 1, QStringLiteral("fis_peso"), 70,
                                            std::nullopt, QString(), std::nullopt}},
                           std::nullopt));
    return QByteArray::fromStdString(Json{{"sessions", entries}}.dump());
}

TEST(DamagedFilesOnAFullDisk, NothingIsWrittenOverThemUntilTheirCopyIsKept) {
    RUN_IN_OWN_MOUNT_NAMESPACE();
    QByteArray state = samples::twoGameState().encode();
    QByteArray notUtf8 = state;
    notUtf8.replace("\"Tigres\"", "\"Tigres \xff\"");
    ASSERT_NE(notUtf8, state);
    Json dropped = Json::parse(state.toStdString());
    dropped["teams"][0]["id"] = "um";
    enum class File { data, training, draft };
    const struct {
        const char *name;
        File file;
        QByteArray bytes; // empty: the training file of the case below
    } cases[] = {
        {"a data file cut short", File::data, state.left(state.size() / 2)},
        {"a data file that is not UTF-8", File::data, notUtf8},
        {"a data file with a record this version drops", File::data,
         QByteArray::fromStdString(dropped.dump())},
        {"a training file of a thousand waiting sessions cut short", File::training, QByteArray()},
        {"a training draft cut short", File::draft, QByteArray(R"({"values":{"fis_peso":)")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("data"));
        FullFolder full(folder);
        ASSERT_TRUE(full.mounted());
        AppContext::Options options =
            offlineOptions(folder, dir.filePath(QStringLiteral("settings.ini")));
        options.saveTiming.failureNotice = std::chrono::milliseconds(100);
        auto context = std::make_unique<AppContext>(std::move(options));
        AppStateNotifier &notifier = context->state();
        TrainingStore &training = context->training();
        const LocalStore &store = c.file == File::data       ? notifier.store()
                                  : c.file == File::training ? training.fileStore()
                                                             : training.draftStore();
        QByteArray damaged = c.bytes;
        if (damaged.isEmpty()) {
            // A third of the folder: the file, its copy and the next file fit once there is room.
            const QByteArray whole = trainingFileOf(training, 1000);
            ASSERT_LT(whole.size(), 330 * 1024);
            damaged = whole.left(whole.size() - 1000);
        }
        putAt(store.filePath(), damaged);
        full.fill();

        notifier.build();
        runTask(notifier.whenLoaded());
        QSignalSpy told(&notifier, &AppStateNotifier::saveFailureLasting);
        const Json entry =
            training.newEntry(TrainingSession{90001, 5, QDate(2024, 4, 1), QStringLiteral("fisico"),
                                              std::nullopt, std::nullopt},
                              {}, std::nullopt);
        if (c.file == File::data) {
            AppState s = notifier.state();
            s.teams.append(samples::team(77, QStringLiteral("Corujas")));
            notifier.publish(s);
            notifier.flushAndDrain();
            EXPECT_FALSE(notifier.isStateOnDisk());
            EXPECT_TRUE(notifier.isSaveFailing());
            EXPECT_TRUE(told.count() > 0 || told.wait(20000)) << "the coach is told";
            EXPECT_EQ(notifier.state().teams.last().id, 77) << "the state stays in memory";
        } else if (c.file == File::training) {
            EXPECT_THROW(runTask(training.appendSaved(Json::array({entry}), Json::object())),
                         LocalStoreError);
        } else {
            // The form reads the draft it left, and finds none it can use.
            EXPECT_EQ(runTask(training.readDraft()), Json::object());
            EXPECT_THROW(runTask(training.writeDraft(Json{{"values", "novo"}})), LocalStoreError);
            EXPECT_FALSE(training.isDraftOnDisk());
        }
        EXPECT_TRUE(bytesAt(store.filePath()) == damaged) << "nothing was written over it";
        EXPECT_TRUE(store.corruptCopies().isEmpty());
        EXPECT_TRUE(store.temporarySiblings().isEmpty());

        // With room again, the copy comes first, then the save.
        full.free();
        if (c.file == File::data) {
            notifier.flushAndDrain();
            EXPECT_TRUE(notifier.isStateOnDisk());
            const AppState disk = AppState::decode(bytesAt(store.filePath()));
            EXPECT_EQ(disk.teams.last().id, 77);
        } else if (c.file == File::training) {
            runTask(training.appendSaved(Json::array({entry}), Json::object()));
            const Json disk = Json::parse(bytesAt(store.filePath()).toStdString());
            EXPECT_EQ(disk["sessions"].back()["session"]["id"], 90001);
        } else {
            EXPECT_TRUE(training.flushDraftBlocking());
            EXPECT_EQ(Json::parse(bytesAt(store.filePath()).toStdString()),
                      (Json{{"values", "novo"}}));
        }
        const QStringList copies = store.corruptCopies();
        ASSERT_EQ(copies.size(), 1);
        EXPECT_TRUE(bytesAt(copies.first()) == damaged);
        context.reset();
    }
}

} // namespace
} // namespace tessaly::test
