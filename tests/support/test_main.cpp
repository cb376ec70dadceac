#include "support/child_process.h"

#include <QApplication>
#include <QStandardPaths>
#include <QThreadPool>

#include <gtest/gtest.h>

int main(int argc, char **argv) {
    // Tests never need a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QStandardPaths::setTestModeEnabled(true);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tessaly"));
    QApplication::setOrganizationName(QStringLiteral("Tessaly"));
    // Started again by a test as a helper process: run that instead of the tests.
    if (const auto code = tessaly::test::runChildRoutineIfAsked(QApplication::arguments())) {
        QThreadPool::globalInstance()->waitForDone();
        return *code;
    }
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    // Pictures are drawn on pool threads; none may outlive the application object.
    QThreadPool::globalInstance()->waitForDone();
    return result;
}
