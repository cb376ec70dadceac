#pragma once

#include <QFile>
#include <QMap>
#include <QString>

#include <gtest/gtest.h>

#include <sys/inotify.h>
#include <unistd.h>

namespace tessaly::test {

// Counts, by file name, the events of a folder the system reports from the moment the watch
// begins. `watched` holds more than `counted` where a neighbour event must be seen too: the system
// merges identical events that follow each other unread, so two opens in a row (or two renames
// into place) would count once without the close (or the leaving half of the rename) between.
class FolderEvents {
public:
    FolderEvents(const QString &folder, uint32_t watched, uint32_t counted)
        : m_fd(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)), m_counted(counted) {
        EXPECT_GE(m_fd, 0);
        EXPECT_GE(::inotify_add_watch(m_fd, QFile::encodeName(folder).constData(), watched), 0);
    }
    ~FolderEvents() {
        if (m_fd >= 0) ::close(m_fd);
    }
    FolderEvents(const FolderEvents &) = delete;
    FolderEvents &operator=(const FolderEvents &) = delete;

    // The files opened in the folder, each as many times as it was.
    static FolderEvents opens(const QString &folder) {
        return FolderEvents(folder, IN_OPEN | IN_CLOSE, IN_OPEN);
    }
    // The files renamed into the folder: every finished save of a store ends with such a rename.
    static FolderEvents renamesInto(const QString &folder) {
        return FolderEvents(folder, IN_MOVED_FROM | IN_MOVED_TO, IN_MOVED_TO);
    }

    QMap<QString, int> counts() {
        alignas(inotify_event) char buffer[16384];
        for (ssize_t got; (got = ::read(m_fd, buffer, sizeof buffer)) > 0;) {
            for (ssize_t at = 0; at < got;) {
                const auto *event = reinterpret_cast<const inotify_event *>(buffer + at);
                if ((event->mask & m_counted) && event->len > 0)
                    ++m_counts[QFile::decodeName(event->name)];
                at += ssize_t(sizeof(inotify_event) + event->len);
            }
        }
        return m_counts;
    }
    int count(const QString &name) { return counts().value(name); }

private:
    int m_fd;
    uint32_t m_counted;
    QMap<QString, int> m_counts;
};

} // namespace tessaly::test
