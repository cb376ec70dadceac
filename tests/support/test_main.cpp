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
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    // Pictures are drawn on pool threads; none may outlive the application object.
    QThreadPool::globalInstance()->waitForDone();
    return result;
}
