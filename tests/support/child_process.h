#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace tessaly::test {

// A test program can start itself again as a helper process that runs one named routine
// instead of the tests: work that a test kills half-way needs a process of its own.
using ChildRoutine = std::function<int(const QStringList &arguments)>;

// Registers the routine under the name; returns true, so that it can initialise a static.
bool registerChildRoutine(const QString &name, ChildRoutine routine);

// Starts this program running the named routine with the arguments, and waits until it runs.
std::unique_ptr<QProcess> startChildRoutine(const QString &name, const QStringList &arguments);

// Runs the test that is running now again, alone, in a process of its own with `environment`
// (the shard variables of a sharded run left out, so that the test runs whatever its shard):
// this program started through `launcher` (e.g. `unshare -rm`) when given. Waits up to
// `waitMs` and fails the calling test unless that run ended normally with its one test passed.
void runThisTestAgain(QProcessEnvironment environment, int waitMs,
                      const QStringList &launcher = {});

// For main: when this process was started as a helper, runs its routine and gives its exit
// code; none otherwise.
std::optional<int> runChildRoutineIfAsked(const QStringList &programArguments);

} // namespace tessaly::test
