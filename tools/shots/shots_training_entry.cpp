// The training entry tab with a court exercise and a physical one filled in for four
// athletes: one left blank, the rest with counts or measures.
#include "shots.h"

#include "core/app_state/app_state_notifier.h"
#include "presentation/training/training_tab.h"
#include "presentation/training/training_widgets.h"

#include <QLineEdit>

namespace tessaly::shots {

// Loads one team with four players into the app state, then, for each of two exercise ids the
// shooter wants, opens a training tab in a window, waits up to five seconds for it to be ready and
// selects that exercise. It fills every row: number fields get "300" for player 11 and "72,5" for
// everyone else, and pad rows get two taps except player 12's. It sets any shared total to 10
// before saving the window image under that exercise's name.
void shootTrainingEntry(Shooter &shots, AppContext &context) {
    // The group name is checked before any data is cleared; each exercise name is checked again
    // below.
    if (!shots.wants(QStringLiteral("training-entry"))) return;
    AppStateNotifier &n = context.state();
    clearData(n);
    AppState s = n.state();
    s.teams = {Team{1, QStringLiteral("Leões do Norte"), std::nullopt}};
    s.players = {Player{10, 1, QStringLiteral("ana souza"), 7, std::nullopt},
                 Player{11, 1, QStringLiteral("bia"), 4, std::nullopt},
                 Player{12, 1, QStringLiteral("carla mendes"), std::nullopt, std::nullopt},
                 Player{13, 1, QStringLiteral("duda"), 12, std::nullopt}};
    n.publish(s);
    for (const QString &exercise : {QStringLiteral("qdr_5_cantos_3pt"), QStringLiteral("fis_peso")}) {
        const QString name = QStringLiteral("training-entry-") + exercise;
        if (!shots.wants(name)) continue;
        auto *tab = new TrainingTab(context, [] {});
        auto window = shots.window(tab);
        // A timeout is only logged, and the shot is still taken of whatever the tab shows.
        if (!QTest::qWaitFor([tab] { return tab->isReady(); }, 5000))
            std::fprintf(stderr, "shots: the training tab did not get ready\n");
        tab->selectExercise(exercise);
        for (training::MeasureRow *row : tab->rows()) {
            if (training::NumberField *field = row->valueField()) {
                field->edit()->setText(row->player().id == 11 ? QStringLiteral("300")
                                                              : QStringLiteral("72,5"));
                // The edited signal is emitted by hand, because setText alone does not send it.
                emit field->edited(field->edit()->text());
            } else if (row->player().id != 12) {
                emit row->pad()->tapped();
                emit row->pad()->tapped();
            }
        }
        if (training::NumberField *total = tab->sharedTotalField()) {
            total->edit()->setText(QStringLiteral("10"));
            emit total->edited(QStringLiteral("10"));
        }
        shots.save(window.get(), name);
        // The window is destroyed before the next exercise builds its own tab.
        window.reset();
        settle();
    }
    // The data is cleared again so that later shots start from an empty state.
    clearData(n);
}

} // namespace tessaly::shots
