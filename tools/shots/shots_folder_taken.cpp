// A window whose data folder another Tessaly took: the training form's failed save and the one
// question asked at close, both under the window's band. The folder's gate is one that says so,
// over a data folder of the pictures' own.
#include "shots.h"

#include "core/app_state/app_state_notifier.h"
#include "core/platform/folder_write_gate.h"
#include "presentation/app/quit_guard.h"
#include "presentation/app/tessaly_app.h"
#include "presentation/training/training_tab.h"
#include "presentation/training/training_widgets.h"
#include "support/run_task.h"
#include "support/test_context.h"

#include <QLineEdit>

namespace tessaly::shots {
namespace {

// Another Tessaly holds the folder: nothing is written, and it stays so.
class TakenGate final : public FolderWriteGate {
public:
    bool mayWrite() override { return false; }
    bool lostForGood() const override { return true; }
};

} // namespace

void shootFolderTaken(Shooter &shots) {
    const QString training = QStringLiteral("training-entry-folder-taken");
    const QString question = QStringLiteral("quit-guard-folder-taken");
    if (!shots.wants(training) && !shots.wants(question)) return;
    static TakenGate gate;
    test::TestContext own(QStringLiteral("http://127.0.0.1:9"), {}, &gate);
    AppContext &context = *own.context;
    AppStateNotifier &n = context.state();
    n.build();
    test::runTask(n.whenLoaded());
    const QuietStagedFailures quiet(
        {QStringLiteral("ERRO ao salvar"), QStringLiteral("ERRO em treino")});
    AppState s = n.state();
    s.teams = {Team{1, QStringLiteral("Leões do Norte"), std::nullopt}};
    s.players = {Player{10, 1, QStringLiteral("ana souza"), 7, std::nullopt},
                 Player{11, 1, QStringLiteral("bia"), 4, std::nullopt}};
    n.publish(s);
    {
        auto *tab = new TrainingTab(context, [] {});
        auto window = shots.window(tab);
        new QuitGuard(context, window.get());
        window->showLastingNotice(TessalyApp::folderTakenText(), AppToastKind::bad);
        if (!QTest::qWaitFor([tab] { return tab->isReady(); }, 5000))
            std::fprintf(stderr, "shots: the training tab did not get ready\n");
        tab->selectExercise(QStringLiteral("fis_peso"));
        for (training::MeasureRow *row : tab->rows()) {
            if (training::NumberField *field = row->valueField()) {
                field->edit()->setText(QStringLiteral("72,5"));
                emit field->edited(field->edit()->text());
            }
        }
        if (shots.wants(training)) {
            test::runTask(tab->save());
            shots.save(window.get(), training);
            dismissToast(*window);
        }
        if (shots.wants(question)) {
            window->close();
            if (!QTest::qWaitFor([&] { return window->hasOpenModal(); }, 2000))
                qWarning() << "shots: the close question did not open";
            shots.save(window.get(), question);
            closeModals(*window);
        }
        context.state().endWriting();
        context.training().endDraftWriting();
    }
    settle();
}

} // namespace tessaly::shots
