#include "core/app_context.h"
#include "core/app_state/app_state_notifier.h"
#include "core/platform/credential_store.h"
#include "core/platform/preferences.h"
#include "presentation/app/tessaly_app.h"
#include "presentation/documents/desktop_share_or_print.h"
#include "presentation/kit/app_translations.h"

#include <QApplication>
#include <QThreadPool>

int main(int argc, char *argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tessaly"));
    QApplication::setOrganizationName(QStringLiteral("Tessaly"));
    tessaly::installStandardTexts(app);

    tessaly::AppContext context({});
    // The data file is read on a worker while the window is built, so the home screen can
    // show the data as soon as both are ready.
    context.state().build();
    context.setShareOrPrint(std::make_unique<tessaly::DesktopShareOrPrint>());
    tessaly::TessalyApp root(context);
    root.window().resize(1280, 800);
    root.window().show();
    const int result = QApplication::exec();
    // Pictures are drawn on pool threads; none may outlive the application object.
    QThreadPool::globalInstance()->waitForDone();
    return result;
}
