// A scouting session in a process of its own, for tests that kill it: it opens the scouting
// screen of the selected game over the data folder it is given, starts the period clock, lets
// `played` seconds of its clock pass, then either counts one event ("count") or pauses the
// clock ("pause"). Once the data file holds that, it prints "saved <seconds left>" and waits
// to be killed. With "run" the clock is the real one and nothing is clicked after starting
// it: the child prints "started <monotonic milliseconds>" once the start is on disk and lets
// the clock run until it is killed.
//
//   scout_clock_child <data folder> <count|pause|run> <played seconds>
#include "core/app_context.h"
#include "core/app_state/app_state_notifier.h"
#include "core/platform/memory_credential_store.h"
#include "core/platform/monotonic_clock.h"
#include "core/platform/settings_preferences.h"
#include "presentation/kit/app_animations.h"
#include "presentation/kit/app_window.h"
#include "presentation/scout/scout_screen.h"
#include "presentation/scout/scout_widgets.h"

#include <QApplication>
#include <QDir>
#include <QTest>

#include <cstdio>
#include <utility>

using namespace tessaly;

int main(int argc, char **argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = QApplication::arguments();
    if (args.size() != 4) {
        std::fprintf(stderr, "uso: scout_clock_child <pasta> <count|pause> <segundos>\n");
        return 2;
    }
    const QString folder = args.at(1);
    const bool count = args.at(2) == QStringLiteral("count");
    const bool run = args.at(2) == QStringLiteral("run");
    const qint64 played = args.at(3).toLongLong();
    setAppAnimationsEnabled(false);

    AppContext::Options options;
    options.serverUrl = QStringLiteral("http://127.0.0.1:9");
    options.dataFolder = folder;
    options.credentials = std::make_unique<MemoryCredentialStore>();
    options.preferences = std::make_unique<SettingsPreferences>(
        QDir(folder).filePath(QStringLiteral("../child.ini")));
    AppContext context(std::move(options));
    AppStateNotifier &notifier = context.state();

    AppWindow window;
    window.resize(1280, 800);
    window.setFirstPage(new QWidget());
    window.show();
    qint64 nowMs = 1'000'000;
    qint64 startedAt = 0;
    ScoutScreen *screen = nullptr;

    auto reportWhenSaved = [&] {
        if (screen == nullptr || !notifier.isStateOnDisk() || notifier.isSavePending()) return;
        if (run) {
            if (startedAt == 0) return;
            std::printf("started %lld\n", static_cast<long long>(std::exchange(startedAt, 0)));
        } else {
            std::printf("saved %lld\n", static_cast<long long>(screen->clockSeconds()));
        }
        std::fflush(stdout);
    };
    QObject::connect(&notifier, &AppStateNotifier::saveStatusChanged, &app, reportWhenSaved);
    QObject::connect(&notifier, &AppStateNotifier::loaded, &app, [&] {
        const std::optional<qint64> gameId = notifier.state().selectedGameId;
        if (!gameId) {
            std::fprintf(stderr, "nenhum jogo selecionado\n");
            QCoreApplication::exit(3);
            return;
        }
        ScoutScreen::Platform platform;
        if (!run) platform.monotonicMs = [&nowMs] { return nowMs; };
        platform.selectionClick = [] {};
        screen = new ScoutScreen(context, *gameId, platform);
        window.pushPage(screen);
        QWidget *clock = screen->findChild<QWidget *>(QStringLiteral("clockButton"));
        if (clock == nullptr || screen->cards().isEmpty()) {
            std::fprintf(stderr, "tela sem cronômetro ou sem atletas\n");
            QCoreApplication::exit(3);
            return;
        }
        if (run) startedAt = monotonicMillis();
        QTest::mouseClick(clock, Qt::LeftButton, Qt::NoModifier, clock->rect().center());
        if (run) return;
        nowMs += played * 1000;
        if (count) {
            scout::PlayerCard *card = screen->cards().first();
            QTest::mouseClick(card->header(), Qt::LeftButton, Qt::NoModifier,
                              card->header()->rect().center());
            screen->bumpFocusedStat(1);
        } else {
            QTest::mouseClick(clock, Qt::LeftButton, Qt::NoModifier, clock->rect().center());
        }
    });
    notifier.build();
    return QApplication::exec();
}
