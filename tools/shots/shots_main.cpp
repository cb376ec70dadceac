// Renders every screen of the application, with its dialogs, in the four themes at a wide
// and a narrow window, to PNG files for looking at by eye:
//   tessaly_shots DIR [filter [WxH,WxH...]]
// writes DIR/<screen>-<theme>-<width>x<height>.png; a filter keeps the screens whose name
// contains it, and a list of sizes replaces the two usual ones. The screens run over a throw-away data folder and a server address where
// nothing answers, so nothing outside DIR is touched.
#include "shots.h"

#include "presentation/kit/app_animations.h"
#include "presentation/kit/app_translations.h"
#include "support/run_task.h"
#include "support/test_context.h"

#include <QApplication>
#include <QDir>

#include <cstdio>

using namespace tessaly;
using namespace tessaly::shots;

int main(int argc, char **argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    installStandardTexts(app);
    const QStringList args = app.arguments();
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: tessaly_shots DIR [filter [WxH,WxH...]]\n");
        return 2;
    }
    const QString dir = args.at(1);
    const QString filter = args.size() > 2 ? args.at(2) : QString();
    QList<QSize> sizes{QSize(1280, 800), QSize(800, 700)};
    if (args.size() > 3) {
        sizes.clear();
        for (const QString &size : args.at(3).split(u',', Qt::SkipEmptyParts)) {
            const QStringList wh = size.split(u'x');
            if (wh.size() == 2) sizes.append(QSize(wh.at(0).toInt(), wh.at(1).toInt()));
        }
    }
    if (!QDir().mkpath(dir)) {
        std::fprintf(stderr, "shots: cannot create %s\n", qPrintable(dir));
        return 1;
    }
    setAppAnimationsEnabled(false);
    int written = 0, failures = 0;
    for (AppThemePreset preset : kAllAppThemePresets) {
        for (QSize size : sizes) {
            // A fresh data folder each round: every round starts from the same state.
            test::TestContext ctx(QStringLiteral("http://127.0.0.1:9"));
            AppStateNotifier &n = ctx.context->state();
            n.build();
            test::runTask(n.whenLoaded());
            Shooter shots(dir, filter, preset, size);
            shootEveryScreen(shots, *ctx.context);
            written += shots.written();
            failures += shots.failures();
            settle();
        }
    }
    std::printf("shots: %d pictures in %s\n", written, qPrintable(dir));
    return failures == 0 ? 0 : 1;
}
