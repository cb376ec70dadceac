// The application as `main` runs it (the folder lock, its write gate, the quit by signal), with
// a control line on its standard input so that a test can make it record work and then end it
// by a signal. Its data folder is the application support folder under XDG_DATA_HOME, as for
// the real executable. Saving waits ten minutes after a change, so what reaches the disk got
// there through "flush" or through the quit.
//
// Prints "ready" once the data file has been loaded; then, one command a line:
//   events <n>      records n two-point shots for a player of the active game -> "events <n>"
//   theme <name>    stores the colour theme                                     -> "theme <name>"
//   flush           writes at once and waits -> "flushed 1" when all is on disk, else "flushed 0"
// and, unasked, "told" once the window shows the coach that saving keeps failing.
#include "core/app_state/app_state_notifier.h"
#include "core/platform/memory_credential_store.h"
#include "core/platform/settings_preferences.h"
#include "core/utils/fire_and_forget.h"
#include "presentation/app/app_run.h"
#include "presentation/app/tessaly_app.h"
#include "presentation/kit/user_feedback.h"

#include <QApplication>
#include <QDir>
#include <QPointer>
#include <QSocketNotifier>
#include <QStandardPaths>

#include <chrono>
#include <cstdio>
#include <unistd.h>

using namespace tessaly;

namespace {

void answer(const QByteArray &line) {
    std::fputs((line + '\n').constData(), stdout);
    std::fflush(stdout);
}

std::optional<qint64> playerOfActiveGame(const AppState &s) {
    if (!s.selectedGameId) return std::nullopt;
    for (const Game &g : s.games) {
        if (g.id != *s.selectedGameId) continue;
        for (const Player &p : s.players)
            if (p.teamId == g.teamId) return p.id;
    }
    return std::nullopt;
}

void obey(AppStateNotifier &notifier, const QByteArray &line) {
    const QList<QByteArray> words = line.trimmed().split(' ');
    const QByteArray command = words.value(0);
    if (command == "events") {
        const int count = words.value(1).toInt();
        const std::optional<qint64> player = playerOfActiveGame(notifier.state());
        if (!player) {
            answer("no game");
            return;
        }
        for (int i = 0; i < count; ++i) notifier.addEvent(EventType::fg2Made, *player);
        answer("events " + QByteArray::number(count));
    } else if (command == "theme") {
        notifier.setThemePreset(QString::fromUtf8(words.value(1)));
        answer("theme " + words.value(1));
    } else if (command == "flush") {
        notifier.flushAndDrain();
        answer(notifier.isStateOnDisk() ? "flushed 1" : "flushed 0");
    } else if (!command.isEmpty()) {
        answer("unknown " + command);
    }
}

QCoro::Task<> announceWhenLoaded(QPointer<AppStateNotifier> notifier) {
    QCoro::Task<> loading = notifier->whenLoaded();
    co_await loading;
    if (notifier) answer("ready");
}

} // namespace

int main(int argc, char **argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    prepareApplication(app);

    AppRunOptions options;
    options.context.serverUrl = QStringLiteral("http://127.0.0.1:9");
    options.context.credentials = std::make_unique<MemoryCredentialStore>();
    options.context.preferences = std::make_unique<SettingsPreferences>(
        QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
            .filePath(QStringLiteral("app_run_child.ini")));
    options.context.saveTiming.debounce = std::chrono::minutes(10);
    options.context.saveTiming.cap = std::chrono::minutes(20);
    options.context.saveTiming.failureNotice = std::chrono::milliseconds(500);

    QByteArray pending;
    options.started = [&pending](AppContext &context, TessalyApp &root) {
        AppStateNotifier &notifier = context.state();
        // After the application's own answer to the signal, which shows the toast.
        QObject::connect(&notifier, &AppStateNotifier::saveFailureLasting, &root, [&root] {
            const AppToast *toast = currentAppToast(&root.window());
            if (toast && toast->message() == TessalyApp::saveFailureText()) answer("told");
        });
        auto *input = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, &notifier);
        QObject::connect(
            input, &QSocketNotifier::activated, &notifier, [&notifier, &pending, input] {
                char buffer[512];
                const ssize_t got = ::read(STDIN_FILENO, buffer, sizeof buffer);
                if (got <= 0) {
                    // The test went away without ending this process: nothing more will come.
                    input->setEnabled(false);
                    return;
                }
                pending.append(buffer, got);
                for (qsizetype end = pending.indexOf('\n'); end >= 0; end = pending.indexOf('\n')) {
                    const QByteArray line = pending.left(end);
                    pending.remove(0, end + 1);
                    obey(notifier, line);
                }
            });
        fireAndForget(announceWhenLoaded(&notifier), QStringLiteral("anunciar a carga"));
    };
    return runApplication(std::move(options));
}
