// A launch that does nothing but race for a folder's lock: takes it when it can and lets it go
// at once, again and again, until the stop file appears. Prints "started" when its first round
// is done, "tick" after every 500 rounds, and "rounds <n> taken <m>" at the end.
//   folder_lock_child <lock file> <stop file>
#include "core/platform/folder_lock.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <cstdio>
#include <unistd.h>

using namespace tessaly;

int main(int argc, char **argv) {
    if (argc != 3) return 2;
    const QString lockPath = QFile::decodeName(argv[1]);
    const QString stopPath = QFile::decodeName(argv[2]);
    long rounds = 0;
    long taken = 0;
    while (!QFile::exists(stopPath)) {
        FolderLock lock(lockPath);
        if (lock.tryTake() == FolderLock::Take::taken) {
            ++taken;
            lock.release();
        }
        // A breath between rounds, as launches come apart in time: four racers that never
        // paused would hold the lock nearly always, and no application could start beside them.
        ::usleep(500);
        if (++rounds == 1 || rounds % 500 == 0) {
            std::puts(rounds == 1 ? "started" : "tick");
            std::fflush(stdout);
        }
    }
    std::printf("rounds %ld taken %ld\n", rounds, taken);
    return 0;
}
