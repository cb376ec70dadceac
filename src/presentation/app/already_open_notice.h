#pragma once

#include "core/platform/folder_lock.h"

#include <QString>

#include <memory>

namespace tessaly {

class AppWindow;

// The message of a launch that did not take its data folder: another Tessaly holds it and did
// not answer or answered that it is closing, or one on another machine does, or something else
// stands where the folder's lock goes. No window of the application exists then, so the kit's
// dialog is shown over a small window of its own, as tall as the whole message needs at its
// width; the window closes with the dialog.
class AlreadyOpenNotice {
public:
    static QString text();
    // The folder's lock names another machine: which one, and the file that would free the
    // folder once that machine no longer uses it.
    static QString otherMachineText(const QString &machine, const QString &lockFile);
    // A holder on this machine that did not answer: which process, the lock file, and a way out
    // that works. Only a process of this user running this program is called a Tessaly, and
    // only it is to be ended; one that listens for the folder is a Tessaly to be closed, whatever
    // process the lock names; otherwise the lock file may go once no Tessaly is open here, unless
    // a process holds its native lock: then that process is to be closed, whatever it is.
    static QString unansweredText(const FolderLock::Holder &holder, const QString &lockFile);
    // The holder answered that it is closing: a question its close brought up may be open, and
    // the coach may be answering it there. Neither a holder that did not answer nor one to end.
    static QString closingText();
    // Something that is not a lock file stands where the lock goes: what and where, and that
    // nothing was read or written.
    static QString inTheWayText(FolderLock::InTheWay what, const QString &lockFile);

    // Shows the window and its dialog with `message`; the window is the caller's.
    static std::unique_ptr<AppWindow> show(const QString &message = text());
    // Replaces the message of the dialog `show` put in `window`, which stays open.
    static void retell(AppWindow &window, const QString &message);
};

} // namespace tessaly
