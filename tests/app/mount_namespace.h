#pragma once

// A small tmpfs over a data folder, for the tests that need a disk that fills up: the test runs
// again inside a user and mount namespace of its own, where it may mount one, and is skipped
// where the system offers no such namespace.
#include "support/child_process.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tessaly::test {

enum class Namespace { inside, ranInside, unavailable };

// Runs the calling test again inside a user and mount namespace of its own. Inside, the test
// goes on; outside, the inner run is checked and the test ends.
inline Namespace runInOwnMountNamespace(QString *why) {
    constexpr int kWaitMs = 60000;
    if (qEnvironmentVariable("TESSALY_TEST_MOUNT_NAMESPACE") == QStringLiteral("1"))
        return Namespace::inside;
    QTemporaryDir probeDir;
    QProcess probe;
    probe.start(QStringLiteral("unshare"),
                {QStringLiteral("-rm"), QStringLiteral("mount"), QStringLiteral("-t"),
                 QStringLiteral("tmpfs"), QStringLiteral("tmpfs"), probeDir.path()});
    if (!probe.waitForFinished(kWaitMs) || probe.exitStatus() != QProcess::NormalExit ||
        probe.exitCode() != 0) {
        *why = QStringLiteral("no user and mount namespace for a small tmpfs (unshare -rm): ") +
               QString::fromLocal8Bit(probe.readAllStandardError()) + probe.errorString();
        return Namespace::unavailable;
    }
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TESSALY_TEST_MOUNT_NAMESPACE"), QStringLiteral("1"));
    runThisTestAgain(env, 4 * kWaitMs, {QStringLiteral("unshare"), QStringLiteral("-rm")});
    return Namespace::ranInside;
}

// The start of a test body that needs its own mount namespace: the outer run ends here once the
// inner one was checked, and a system that offers no such namespace skips the test.
#define RUN_IN_OWN_MOUNT_NAMESPACE()                                                               \
    do {                                                                                           \
        QString whyNot;                                                                            \
        const ::tessaly::test::Namespace where = ::tessaly::test::runInOwnMountNamespace(&whyNot); \
        if (where == ::tessaly::test::Namespace::unavailable)                                      \
            GTEST_SKIP() << whyNot.toStdString();                                                  \
        if (where == ::tessaly::test::Namespace::ranInside) return;                                \
    } while (false)

// A 1 MiB tmpfs over the folder, which a filler can fill up; unmounted when done.
class FullFolder {
public:
    explicit FullFolder(QString folder) : m_folder(std::move(folder)) {
        QDir().mkpath(m_folder);
        QProcess mount;
        mount.start(QStringLiteral("mount"),
                    {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                     QStringLiteral("size=1m"), QStringLiteral("tmpfs"), m_folder});
        m_mounted = mount.waitForFinished(60000) && mount.exitCode() == 0;
        EXPECT_TRUE(m_mounted) << mount.readAllStandardError().toStdString();
    }
    ~FullFolder() { QProcess::execute(QStringLiteral("umount"), {QStringLiteral("-l"), m_folder}); }
    FullFolder(const FullFolder &) = delete;
    FullFolder &operator=(const FullFolder &) = delete;
    bool mounted() const { return m_mounted; }

    // Writes a filler until the folder takes no more.
    void fill() {
        QFile filler(fillerPath());
        ASSERT_TRUE(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        const QByteArray chunk(4096, 'x');
        while (filler.write(chunk) == chunk.size()) {}
    }
    void free() { ASSERT_TRUE(QFile::remove(fillerPath())); }

private:
    QString fillerPath() const { return QDir(m_folder).filePath(QStringLiteral("enchimento")); }

    QString m_folder;
    bool m_mounted = false;
};

} // namespace tessaly::test
