#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace tessaly {

// What this system lets this process see of another process that runs now (through /proc on
// Linux): whether it runs, as whom, since when, and which program. Whatever a process may not
// look at (another user's, where /proc hides them) tells nothing, and reads as not this user's.
struct SeenProcess {
    // Answers kill(pid, 0).
    bool exists = false;
    // Has ended and waits to be reaped: no thread of it runs.
    bool ended = false;
    // Runs as this process's effective user.
    bool thisUsers = false;
    bool kernelThread = false;
    // Its start in clock ticks since the boot; none where this system does not tell.
    std::optional<quint64> startTicks;
    // The file name of its program (its thread name where the program's link is closed to this
    // process); none where this system does not tell.
    std::optional<QString> program;

    // The process that runs as `pid` now.
    static SeenProcess lookAt(qint64 pid);
};

// A count of clock ticks written in decimal (a sign of plus allowed, as any reader of numbers
// takes it); none for anything else. Numbers, not texts, are compared: "0" or "+" before the
// digits names the same tick.
std::optional<quint64> clockTicksIn(const QByteArray &text);

// This process's start in clock ticks since the boot; none where the system does not tell.
// Counted on the boot clock, which no one sets: the same process reads the same number for as
// long as it runs, whoever reads it and whatever the wall clock does.
std::optional<quint64> ownStartTicks();

// The file name of the program this process runs, as QLockFile writes it; empty where nothing
// tells it.
QString ownProgramName();

// Whether `program`, as the system names another process's program, is the one this process
// runs. A thread name is the program's file name cut to 15 bytes.
bool isThisProgram(const QString &program);

// When a process began, in seconds since the epoch as the wall clock reads now, from its start in
// ticks after the boot; none where the system does not tell.
std::optional<double> wallClockStartOf(std::optional<quint64> startTicks);

} // namespace tessaly
