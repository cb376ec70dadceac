// A launch that does nothing but race for a folder's lock: whenever the lock file is there it
// judges it (taking it, and letting it go at once, when it finds it free), again and again,
// until the stop file appears. While there is no lock file it waits for one to be made, and
// then judges it at once: that is the moment the maker's own take is under way. Prints "started"
// once it watches, "tick" after every 500 rounds, and "rounds <n> taken <m>" at the end.
//   folder_lock_child <lock file> <stop file>
#include "core/platform/folder_lock.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <cstdio>
#include <sys/inotify.h>
#include <unistd.h>

using namespace tessaly;

int main(int argc, char **argv) {
    if (argc != 3) return 2;
    const QString lockPath = QFile::decodeName(argv[1]);
    const QString stopPath = QFile::decodeName(argv[2]);
    // Watched before the first look, so that no file made after it goes unseen.
    const int made = ::inotify_init1(IN_CLOEXEC);
    if (made < 0) return 3;
    for (const QString &path : {lockPath, stopPath}) {
        const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
        if (::inotify_add_watch(made, folder.constData(), IN_CREATE | IN_MOVED_TO) < 0) return 3;
    }
    std::puts("started");
    std::fflush(stdout);
    long rounds = 0;
    long taken = 0;
    while (!QFile::exists(stopPath)) {
        if (!QFile::exists(lockPath)) {
            char events[4096];
            if (::read(made, events, sizeof events) < 0) return 3;
            continue;
        }
        FolderLock lock(lockPath);
        if (lock.tryTake() == FolderLock::Take::taken) {
            ++taken;
            lock.release();
        }
        if (++rounds % 500 == 0) {
            std::puts("tick");
            std::fflush(stdout);
        }
    }
    std::printf("rounds %ld taken %ld\n", rounds, taken);
    ::close(made);
    return 0;
}
