/*
 * Lets a test program start itself again as a helper: routines sit in a name-keyed table,
 * startChildRoutine relaunches this executable with the marker and a routine name, and main's call
 * to runChildRoutineIfAsked diverts into that routine.
 */
#include "support/child_process.h"

#include <QCoreApplication>
#include <QHash>

#include <gtest/gtest.h>

namespace tessaly::test {
namespace {

const QString kMarker = QStringLiteral("--tessaly-child");

QHash<QString, ChildRoutine> &routines() {
    // A function-local static is built on first use, so registrations from other files' static
    // initialisers find it ready whatever their order.
    static QHash<QString, ChildRoutine> all;
    return all;
}

} // namespace

bool registerChildRoutine(const QString &name, ChildRoutine routine) {
    // A second registration under the same name replaces the first.
    routines().insert(name, std::move(routine));
    return true;
}

std::unique_ptr<QProcess> startChildRoutine(const QString &name, const QStringList &arguments) {
    auto process = std::make_unique<QProcess>();
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    process->start(QCoreApplication::applicationFilePath(), QStringList{kMarker, name} + arguments);
    if (!process->waitForStarted()) return nullptr;
    return process;
}

std::optional<int> runChildRoutineIfAsked(const QStringList &programArguments) {
    // E.g. "prog --tessaly-child copy a b" runs routine "copy" with ["a", "b"].
    if (programArguments.size() < 3 || programArguments[1] != kMarker) return std::nullopt;
    const auto it = routines().constFind(programArguments[2]);
    // Exit code 2 means the name was never registered.
    if (it == routines().constEnd()) return 2;
    return (*it)(programArguments.mid(3));
}

void runThisTestAgain(QProcessEnvironment environment, int waitMs, const QStringList &launcher) {
    const ::testing::TestInfo *test = ::testing::UnitTest::GetInstance()->current_test_info();
    environment.remove(QStringLiteral("GTEST_TOTAL_SHARDS"));
    environment.remove(QStringLiteral("GTEST_SHARD_INDEX"));
    QStringList arguments = launcher;
    arguments << QCoreApplication::applicationFilePath()
              << QStringLiteral("--gtest_filter=%1.%2")
                     .arg(QString::fromUtf8(test->test_suite_name()),
                          QString::fromUtf8(test->name()));
    QProcess inner;
    inner.setProcessChannelMode(QProcess::MergedChannels);
    inner.setProcessEnvironment(environment);
    // The launcher's first element, when given, becomes the program and this executable its
    // argument.
    inner.start(arguments.takeFirst(), arguments);
    const bool finished = inner.waitForFinished(waitMs);
    const QByteArray output = inner.readAll();
    EXPECT_TRUE(finished) << output.toStdString();
    EXPECT_EQ(inner.exitStatus(), QProcess::NormalExit) << output.toStdString();
    EXPECT_EQ(inner.exitCode(), 0) << output.toStdString();
    // Exit code 0 alone would also pass a filter matching no test.
    EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.toStdString();
}

} // namespace tessaly::test
