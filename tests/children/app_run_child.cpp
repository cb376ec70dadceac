// The application as `main` runs it (the folder lock, its write gate, the quit by signal), with
// a control line on its standard input so that a test can make it record work and then end it
// by a signal. Its data folder is the application support folder under XDG_DATA_HOME, as for
// the real executable. Saving waits ten minutes after a change, so what reaches the disk got
// there through "flush" or through the quit.
//
// With APP_RUN_CHILD_SIGNED_IN set to an e-mail, the session of that account is remembered (the
// data file it is started over says it is signed in), so the window opens on the home screen;
// and dialogs come and go with their animations, as on a coach's desktop. APP_RUN_CHILD_SERVER
// names the server to use instead of an address where none answers, and APP_RUN_CHILD_TOKEN the
// account's token, which such a server takes.
//
// Prints "ready" once the data file has been loaded; then, one command a line:
//   events <n>      records n two-point shots for a player of the active game -> "events <n>"
//   theme <name>    stores the colour theme                                     -> "theme <name>"
//   flush           writes at once and waits -> "flushed 1" when all is on disk, else "flushed 0"
//   wait <name>     waits (30 s at most) until a widget of that object or accessible name shows
//                   in the dialog on top, or on the page on top without a dialog
//                                            -> "wait <name> shown", or "wait <name> absent"
//   click <name>    clicks that widget, as a coach would
//                                            -> "click <name> done", or "click <name> absent"
//   close           the window's close button       -> "close 1" when the window closed, else "close 0"
//   train <id>      saves training session <id> of team 1, one measure, as the entry form does
//                   (with no server to send it to)  -> "train <n>", the sessions waiting to be sent
//   focus           once the open training view is not sending, the window loses the focus and
//                   gets it back, as the platform tells the application; when the sending this
//                   starts has ended -> "focus <n>", the sessions still waiting ("focus none"
//                   without a training view)
//   closeonshow <n> the n-th time from now that a later launch asks the window to show, the
//                   window closes right after the answer, as a close the coach made while the
//                   question waited for this process  -> "closeonshow <n>"
// and, unasked: "lasting" each time saving has kept failing for a while, after "told" when the
// window then shows the coach the disk's toast; "notice" once the window shows its band that
// another Tessaly took the data folder; "asked" each time a later launch asked the window to
// show and it did (not while the window is closing).
#include "core/app_context.h"
#include "core/app_state/app_state_notifier.h"
#include "core/auth/auth_service.h"
#include "core/platform/memory_credential_store.h"
#include "core/platform/settings_preferences.h"
#include "core/platform/single_instance.h"
#include "core/training/training_store.h"
#include "core/utils/fire_and_forget.h"
#include "presentation/app/app_run.h"
#include "presentation/app/tessaly_app.h"
#include "presentation/kit/app_animations.h"
#include "presentation/kit/app_modal.h"
#include "presentation/kit/app_window.h"
#include "presentation/kit/user_feedback.h"
#include "presentation/training/training_tab.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QPointer>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <unistd.h>

using namespace tessaly;

namespace {

// How many more show requests the window answers before it closes (closeonshow); 0: none.
int showsBeforeClose = 0;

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

// The widget of that name a coach could reach now: in the dialog on top, or on the page on top
// when no dialog is open.
QWidget *reachable(AppWindow &window, const QString &name) {
    const QList<AppModalRoute *> dialogs = window.openModals();
    QWidget *scope = dialogs.isEmpty() ? window.topPage() : dialogs.last()->dialog();
    if (scope == nullptr) return nullptr;
    QList<QWidget *> candidates{scope};
    candidates += scope->findChildren<QWidget *>();
    for (QWidget *w : std::as_const(candidates)) {
        if ((w->objectName() == name || w->accessibleName() == name) && w->isVisible()) return w;
    }
    return nullptr;
}

void waitUntilShown(QPointer<AppWindow> window, QString name, QDeadlineTimer deadline) {
    if (!window) return;
    if (reachable(*window, name) != nullptr) {
        answer("wait " + name.toUtf8() + " shown");
    } else if (deadline.hasExpired()) {
        answer("wait " + name.toUtf8() + " absent");
    } else {
        QTimer::singleShot(20, window,
                           [window, name, deadline] { waitUntilShown(window, name, deadline); });
    }
}

void obey(AppStateNotifier &notifier, AppWindow &window, const QByteArray &line) {
    const QList<QByteArray> words = line.trimmed().split(' ');
    const QByteArray command = words.value(0);
    const QString name = QString::fromUtf8(words.mid(1).join(' '));
    if (command == "wait") {
        waitUntilShown(&window, name, QDeadlineTimer(30000));
    } else if (command == "click") {
        QWidget *target = reachable(window, name);
        if (target == nullptr) {
            answer("click " + name.toUtf8() + " absent");
            return;
        }
        QTest::mouseClick(target, Qt::LeftButton, Qt::NoModifier, target->rect().center());
        answer("click " + name.toUtf8() + " done");
    } else if (command == "closeonshow") {
        showsBeforeClose = words.value(1).toInt();
        answer("closeonshow " + QByteArray::number(showsBeforeClose));
    } else if (command == "close") {
        // What the window manager does for the title bar's close button.
        answer(window.close() ? "close 1" : "close 0");
    } else if (command == "events") {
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

QCoro::Task<> saveTraining(QPointer<TrainingStore> store, qint64 id, std::optional<QString> owner) {
    const TrainingSession session{
        id, 1, QDate::currentDate(), QStringLiteral("fisico"), std::nullopt, std::nullopt};
    const TrainingMeasure measure{id * 10, id,           1,         QStringLiteral("fis_peso"),
                                  50,      std::nullopt, QString(), std::nullopt};
    const Json entries = Json::array({store->newEntry(session, {measure}, owner)});
    try {
        QCoro::Task<> saving = store->appendSaved(entries, Json::object());
        co_await saving;
        if (!store) co_return;
        QCoro::Task<int> counting = store->pendingCount(owner);
        const int waiting = co_await counting;
        answer("train " + QByteArray::number(waiting));
    } catch (const std::exception &) {
        answer("train failed");
    }
}

// The focus leaves the window and comes back once the training view is ready and not sending.
void refocusWhenIdle(QPointer<AppWindow> window, QDeadlineTimer deadline) {
    if (!window) return;
    QPointer<TrainingTab> tab = window->findChild<TrainingTab *>();
    if (!tab || deadline.hasExpired()) {
        answer("focus none");
        return;
    }
    if (!tab->isReady() || tab->isDraining()) {
        QTimer::singleShot(20, window, [window, deadline] { refocusWhenIdle(window, deadline); });
        return;
    }
    auto *once = new QObject(tab);
    QObject::connect(tab, &TrainingTab::drainFinished, once, [tab, once] {
        answer("focus " + QByteArray::number(tab->pendingCount()));
        once->deleteLater();
    });
    // What the platform reports when the coach goes to another program and comes back; the
    // offscreen platform has no other program to go to.
    emit qApp->applicationStateChanged(Qt::ApplicationInactive);
    emit qApp->applicationStateChanged(Qt::ApplicationActive);
}

// Commands of the training store; false for any other.
bool obeyTraining(AppContext &context, AppWindow &window, const QByteArray &line) {
    const QList<QByteArray> words = line.trimmed().split(' ');
    if (words.value(0) == "focus") {
        refocusWhenIdle(&window, QDeadlineTimer(30000));
        return true;
    }
    if (words.value(0) != "train") return false;
    // The signed-in account, as the form names it.
    std::optional<QString> owner = context.state().state().accountEmail;
    if (owner) owner = owner->trimmed().toLower();
    if (owner && owner->isEmpty()) owner.reset();
    fireAndForget(saveTraining(&context.training(), words.value(1).toLongLong(), owner),
                  QStringLiteral("salvar treino"));
    return true;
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
    options.context.serverUrl =
        qEnvironmentVariable("APP_RUN_CHILD_SERVER", QStringLiteral("http://127.0.0.1:9"));
    options.context.credentials = std::make_unique<MemoryCredentialStore>();
    options.context.preferences = std::make_unique<SettingsPreferences>(
        QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
            .filePath(QStringLiteral("app_run_child.ini")));
    options.context.saveTiming.debounce = std::chrono::minutes(10);
    options.context.saveTiming.cap = std::chrono::minutes(20);
    const QString signedIn = qEnvironmentVariable("APP_RUN_CHILD_SIGNED_IN");
    if (!signedIn.isEmpty()) {
        setAppAnimationsEnabled(true);
        auto credentials = std::make_unique<MemoryCredentialStore>();
        credentials->put(QString::fromLatin1(AuthService::kTokenKey),
                         qEnvironmentVariable("APP_RUN_CHILD_TOKEN", QStringLiteral("sessao")));
        options.context.credentials = std::move(credentials);
        options.context.preferences->setValue(QString::fromLatin1(AuthService::kRememberMeKey),
                                              true);
        options.context.preferences->setValue(QString::fromLatin1(AuthService::kLastEmailKey),
                                              signedIn);
    }
    options.context.saveTiming.failureNotice = std::chrono::milliseconds(500);

    QByteArray pending;
    options.started = [&pending](AppContext &context, TessalyApp &root, SingleInstance &instance) {
        AppStateNotifier &notifier = context.state();
        AppWindow &window = root.window();
        // After the application's own handling, which shows the window; the launch's answer is
        // sent once the signal returns, so the close comes after it.
        QObject::connect(&instance, &SingleInstance::showRequested, &root, [&window] {
            answer("asked");
            if (showsBeforeClose > 0 && --showsBeforeClose == 0)
                QMetaObject::invokeMethod(
                    &window, [&window] { window.close(); }, Qt::QueuedConnection);
        });
        // After the application's own answer to the signal, which shows the toast.
        QObject::connect(&notifier, &AppStateNotifier::saveFailureLasting, &root, [&root] {
            const AppToast *toast = currentAppToast(&root.window());
            if (toast && toast->message() == TessalyApp::saveFailureText()) answer("told");
            answer("lasting");
        });
        QObject::connect(&context, &AppContext::dataFolderLostFound, &root, [&root] {
            const AppLastingNotice *notice = root.window().lastingNotice();
            if (notice && notice->message() == TessalyApp::folderTakenText()) answer("notice");
        });
        auto *input = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, &notifier);
        QObject::connect(
            input, &QSocketNotifier::activated, &notifier, [&context, &window, &pending, input] {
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
                    if (!obeyTraining(context, window, line)) obey(context.state(), window, line);
                }
            });
        fireAndForget(announceWhenLoaded(&notifier), QStringLiteral("anunciar a carga"));
    };
    return runApplication(std::move(options));
}
