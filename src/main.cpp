/*
 * Entry point: prepares the application object, then returns the run's exit code.
 */
#include "presentation/app/app_run.h"

#include <QApplication>

int main(int argc, char *argv[]) {
    QApplication app(argc, argv);
    tessaly::prepareApplication(app);
    return tessaly::runApplication();
}
