#include "presentation/app/app_run.h"

#include "core/app_state/app_state_notifier.h"
#include "core/platform/quit_signals.h"
#include "core/platform/single_instance.h"
#include "presentation/app/already_open_notice.h"
#include "presentation/app/quit_guard.h"
#include "presentation/app/tessaly_app.h"
#include "presentation/documents/desktop_share_or_print.h"
#include "presentation/kit/app_translations.h"
#include "presentation/kit/app_window.h"

#include <QApplication>
#include <QDebug>
#include <QDir>
#include <QThreadPool>

#include <utility>

namespace tessaly {

void prepareApplication(QApplication &app) {
    QApplication::setApplicationName(QStringLiteral("Tessaly"));
    QApplication::setOrganizationName(QStringLiteral("Tessaly"));
    installStandardTexts(app);
}

namespace {

enum class RefusalEnd { closed, handedOver, taken };

// Tells the coach why the launch did not start and waits, while the launch follows the lock:
// the notice goes when the holder shows its window after all, or when the folder comes free.
RefusalEnd tellRefusal(SingleInstance &instance, SingleInstance::Outcome outcome,
                       QuitSignals &quitSignals) {
    const QString lockFile = QDir::toNativeSeparators(instance.lockFilePath());
    QString message;
    // A holder that answered that it is closing did answer, and ending it would cut short the
    // question its coach may be answering.
    if (outcome == SingleInstance::Outcome::unreachable)
        message = instance.heardHolderClosing()
                      ? AlreadyOpenNotice::closingText()
                      : AlreadyOpenNotice::unansweredText(instance.holder(), lockFile);
    else if (outcome == SingleInstance::Outcome::heldOnOtherMachine)
        message = AlreadyOpenNotice::otherMachineText(instance.otherMachine(), lockFile);
    else
        message = AlreadyOpenNotice::inTheWayText(instance.inTheWay(), lockFile);
    qWarning().noquote() << message;
    const std::unique_ptr<AppWindow> notice = AlreadyOpenNotice::show(message);
    RefusalEnd end = RefusalEnd::closed;
    QObject::connect(&quitSignals, &QuitSignals::quitRequested, notice.get(),
                     [] { QCoreApplication::exit(1); });
    // A holder that was slow to answer (still starting on a busy machine) may show its window
    // yet: then this launch has handed over after all, and its message goes.
    if (outcome == SingleInstance::Outcome::unreachable) {
        QObject::connect(&instance, &SingleInstance::handedOver, notice.get(), [&end] {
            end = RefusalEnd::handedOver;
            qInfo().noquote() << QStringLiteral("O Tessaly que já estava aberto mostrou a "
                                                "janela dele.");
            QCoreApplication::exit(0);
        });
        // A holder that answers only now, to say that it is closing, is told as one.
        QObject::connect(&instance, &SingleInstance::holderClosing, notice.get(),
                         [window = notice.get()] {
                             const QString closing = AlreadyOpenNotice::closingText();
                             qWarning().noquote() << closing;
                             AlreadyOpenNotice::retell(*window, closing);
                         });
        instance.keepAsking();
    }
    // The way out the message names (ending the holder, deleting the lock, moving what is in
    // its way) opens the application without another launch.
    QObject::connect(&instance, &SingleInstance::takenLater, notice.get(), [&end] {
        end = RefusalEnd::taken;
        QCoreApplication::exit(0);
    });
    instance.followRefusal();
    QApplication::exec();
    return end;
}

} // namespace

int runApplication(AppRunOptions options) {
    const QString folder = options.context.dataFolder.isEmpty()
                               ? AppStateNotifier::defaultStore().folder()
                               : options.context.dataFolder;
    // Nothing of the data folder is read or written before this process runs over it.
    SingleInstance instance(folder);
    const SingleInstance::Outcome outcome = instance.acquire();
    // Until here a signal's own default action is right: nothing was written, and a lock this
    // process may have just taken is taken over from a process that has gone.
    QuitSignals quitSignals;
    switch (outcome) {
    case SingleInstance::Outcome::acquired:
        break;
    case SingleInstance::Outcome::handedOver:
        return 0;
    case SingleInstance::Outcome::unreachable:
    case SingleInstance::Outcome::heldOnOtherMachine:
    case SingleInstance::Outcome::blocked:
        switch (tellRefusal(instance, outcome, quitSignals)) {
        case RefusalEnd::closed:
            return 1;
        case RefusalEnd::handedOver:
            return 0;
        case RefusalEnd::taken:
            break;
        }
        break;
    }

    options.context.dataFolder = folder;
    // Declared after the instance, so it goes first: every write is drained while the folder
    // is still held.
    options.context.writeGate = &instance;
    AppContext context(std::move(options.context));
    // The data file is read on a worker while the window is built, so the home screen can
    // show the data as soon as both are ready.
    context.state().build();
    context.setShareOrPrint(std::make_unique<DesktopShareOrPrint>());
    TessalyApp root(context);
    root.window().resize(1280, 800);
    root.window().show();
    QObject::connect(&instance, &SingleInstance::showRequested, &root.window(), [&root] {
        QWidget &window = root.window();
        if (window.isMinimized()) window.showNormal();
        window.show();
        window.raise();
        window.activateWindow();
    });
    // A later launch that finds this window closing waits for the folder, or for the window
    // once the coach stays: the questions its close brings up, then the quit, which ends with
    // the event loop.
    instance.setClosingCheck([&root, &context] {
        return root.window().isCloseAsked() || root.quitGuard().isAsking() ||
               context.state().isQuitting();
    });
    bool quitting = false;
    QObject::connect(&quitSignals, &QuitSignals::quitRequested, &root.quitGuard(),
                     [&root, &quitting](int signalNumber) {
                         // Log-outs send more than one signal; the first one quits.
                         if (std::exchange(quitting, true)) return;
                         qInfo().noquote()
                             << QStringLiteral("Encerrando pelo sinal %1.").arg(signalNumber);
                         root.quitGuard().writeBeforeForcedQuit();
                         // exit, not quit: quit closes the window first, and the window may
                         // ask a question nobody is there to answer.
                         QCoreApplication::exit(0);
                     });
    if (options.started) options.started(context, root, instance);
    const int result = QApplication::exec();
    // The window and the state go before the instance; the quit is under way.
    instance.setClosingCheck([] { return true; });
    quitSignals.quitUnderWay();
    // Pictures are drawn on pool threads; none may outlive the application object.
    QThreadPool::globalInstance()->waitForDone();
    return result;
}

} // namespace tessaly
