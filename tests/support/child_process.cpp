#include "support/child_process.h"

#include <QCoreApplication>
#include <QHash>

namespace tessaly::test {
namespace {

const QString kMarker = QStringLiteral("--tessaly-child");

QHash<QString, ChildRoutine> &routines() {
    static QHash<QString, ChildRoutine> all;
    return all;
}

} // namespace

bool registerChildRoutine(const QString &name, ChildRoutine routine) {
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
    if (programArguments.size() < 3 || programArguments[1] != kMarker) return std::nullopt;
    const auto it = routines().constFind(programArguments[2]);
    if (it == routines().constEnd()) return 2;
    return (*it)(programArguments.mid(3));
}

} // namespace tessaly::test
