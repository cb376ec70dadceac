#include "core/app_context.h"
#include "core/app_state/app_state_notifier.h"
#include "core/platform/credential_store.h"
#include "core/platform/preferences.h"
#include "core/platform/single_instance.h"
#include "presentation/app/tessaly_app.h"
#include "presentation/documents/desktop_share_or_print.h"
#include "presentation/kit/app_translations.h"

#include <QApplication>
#include <QDebug>
#include <QMessageBox>
#include <QThreadPool>

int main(int argc, char *argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tessaly"));
    QApplication::setOrganizationName(QStringLiteral("Tessaly"));
    tessaly::installStandardTexts(app);

    // Nothing of the data folder is read or written before this process holds it.
    tessaly::SingleInstance instance(tessaly::AppStateNotifier::defaultStore().folder());
    switch (instance.acquire()) {
    case tessaly::SingleInstance::Outcome::acquired:
        break;
    case tessaly::SingleInstance::Outcome::handedOver:
        return 0;
    case tessaly::SingleInstance::Outcome::unreachable: {
        const QString text = QStringLiteral("O Tessaly já está aberto. Use a janela que já está "
                                            "aberta ou feche-a antes de abrir de novo.");
        qWarning().noquote() << text;
        // No window of this process exists yet: a plain message box is all there is to show.
        QMessageBox::information(nullptr, QStringLiteral("Tessaly"), text);
        return 1;
    }
    }

    tessaly::AppContext context({});
    // The data file is read on a worker while the window is built, so the home screen can
    // show the data as soon as both are ready.
    context.state().build();
    context.setShareOrPrint(std::make_unique<tessaly::DesktopShareOrPrint>());
    tessaly::TessalyApp root(context);
    root.window().resize(1280, 800);
    root.window().show();
    QObject::connect(&instance, &tessaly::SingleInstance::showRequested, &root.window(), [&root] {
        QWidget &window = root.window();
        if (window.isMinimized()) window.showNormal();
        window.show();
        window.raise();
        window.activateWindow();
    });
    const int result = QApplication::exec();
    // Pictures are drawn on pool threads; none may outlive the application object.
    QThreadPool::globalInstance()->waitForDone();
    return result;
}
