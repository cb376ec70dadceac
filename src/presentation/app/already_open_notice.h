#pragma once

#include <QString>

#include <memory>

namespace tessaly {

class AppWindow;

// The message of a launch that found its data folder held by another Tessaly that did not
// answer, or by one on another machine. No window of the application exists then, so the kit's
// dialog is shown over a small window of its own; the window closes with the dialog.
class AlreadyOpenNotice {
public:
    static QString text();
    // The folder's lock names another machine: which one, and the file that would free the
    // folder once that machine no longer uses it.
    static QString otherMachineText(const QString &machine, const QString &lockFile);

    // Shows the window and its dialog with `message`; the window is the caller's.
    static std::unique_ptr<AppWindow> show(const QString &message = text());
};

} // namespace tessaly
