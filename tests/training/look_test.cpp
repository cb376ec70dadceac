// Pictures of the entry tab for a person to look at; run by name, they are not checks.
#include "core/app_state/app_state_notifier.h"
#include "presentation/kit/app_animations.h"
#include "presentation/kit/app_window.h"
#include "presentation/training/training_tab.h"
#include "presentation/training/training_widgets.h"
#include "training_fixture.h"

#include <QApplication>
#include <QDir>
#include <QTest>

namespace tessaly::test {
namespace {

// The DISABLED_ prefix makes GoogleTest skip this unless disabled tests are asked for. Pictures
// are written for every theme, width and exercise.
TEST(TrainingLook, DISABLED_EntryTabPictures) {
    // Animations are off so each grab shows the settled layout.
    setAppAnimationsEnabled(false);
    TestContext ctx(QStringLiteral("http://127.0.0.1:9"));
    AppContext &app = *ctx.context;
    app.state().build();
    // Waits for the state to finish loading, then publishes the fixed teams and players the
    // pictures use.
    runTask(app.state().whenLoaded());
    AppState s = app.state().state();
    s.teams = {Team{1, QStringLiteral("Leões do Norte"), std::nullopt}};
    s.players = {Player{10, 1, QStringLiteral("ana souza"), 7, std::nullopt},
                 Player{11, 1, QStringLiteral("bia"), 4, std::nullopt},
                 Player{12, 1, QStringLiteral("carla mendes"), std::nullopt, std::nullopt},
                 Player{13, 1, QStringLiteral("duda"), 12, std::nullopt}};
    app.state().publish(s);
    // Pictures go to the directory in TRAINING_SHOTS, or /tmp/train_shots when it is unset.
    const QString out = qEnvironmentVariable("TRAINING_SHOTS", QStringLiteral("/tmp/train_shots"));
    QDir().mkpath(out);
    for (const auto preset : {AppThemePreset::darkBlue, AppThemePreset::lightClean}) {
        for (const int width : {1280, 640}) {
            for (const QString exercise :
                 {QStringLiteral("qdr_5_cantos_3pt"), QStringLiteral("fis_peso")}) {
                AppWindow window;
                window.setThemePreset(preset);
                window.resize(width, 820);
                auto *tab = new TrainingTab(app, [] {});
                window.setFirstPage(tab);
                window.show();
                // Rows exist only once the tab is ready, so the exercise is picked after this
                // wait.
                ASSERT_TRUE(QTest::qWaitFor([tab] { return tab->isReady(); }));
                tab->selectExercise(exercise);
                for (auto *row : tab->rows()) {
                    if (row->valueField()) {
                        // Player 11 gets 300 so an out-of-range value appears. Count rows get two
                        // taps each, except player 12, who is left empty.
                        row->valueField()->edit()->setText(row->player().id == 11
                                                               ? QStringLiteral("300")
                                                               : QStringLiteral("72,5"));
                        emit row->valueField()->edited(row->valueField()->edit()->text());
                    } else if (row->player().id != 12) {
                        emit row->pad()->tapped();
                        emit row->pad()->tapped();
                    }
                }
                // Only exercises with a shared attempts total have this field.
                if (tab->sharedTotalField()) {
                    tab->sharedTotalField()->edit()->setText(QStringLiteral("10"));
                    emit tab->sharedTotalField()->edited(QStringLiteral("10"));
                }
                for (int i = 0; i < 5; ++i) QApplication::processEvents();
                // Files are named directory/exercise-width-preset.png, with the preset as its
                // integer value.
                const QString name = QStringLiteral("%1/%2-%3-%4.png")
                                         .arg(out, exercise)
                                         .arg(width)
                                         .arg(int(preset));
                window.grab().save(name);
                // Swapping in a blank page and flushing deferred deletes lets the old tab go away
                // before the next window is built.
                window.setFirstPage(new QWidget());
                for (int i = 0; i < 3; ++i) {
                    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                    QApplication::processEvents();
                }
            }
        }
    }
}

} // namespace
} // namespace tessaly::test
