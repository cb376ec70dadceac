#pragma once

#include "core/platform/process_launcher.h"
#include "core/update/update_check.h"
#include "core/update/update_service.h"
#include "support/run_task.h"
#include "support/server_process.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QNetworkAccessManager>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipnewinfo.h>

#include <memory>

namespace tessaly::test {

using namespace std::chrono_literals;

struct ZipEntry {
    QString name;
    QByteArray data;
    quint32 unixMode = 0100644; // type and permission bits; 0 stores none
    bool encrypted = false;
};

// A zip archive as release tools make them, written by QuaZip into memory.
inline QByteArray makeZip(const QList<ZipEntry> &entries, uint osCode = 3 /* Unix */) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    QuaZip zip(&buffer);
    zip.setOsCode(osCode);
    zip.setUtf8Enabled(true);
    if (!zip.open(QuaZip::mdCreate)) throw std::runtime_error("zip not created");
    for (const ZipEntry &e : entries) {
        QuaZipFile out(&zip);
        QuaZipNewInfo info(e.name);
        info.externalAttr = e.unixMode << 16;
        const bool opened = e.encrypted ? out.open(QIODevice::WriteOnly, info, "segredo", 0)
                                        : out.open(QIODevice::WriteOnly, info);
        if (!opened) throw std::runtime_error("zip entry not created");
        out.write(e.data);
        out.close();
    }
    zip.close();
    return bytes;
}

inline QString sha256Hex(const QByteArray &bytes) {
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

inline bool writeFile(const QString &path, const QByteArray &bytes,
                      QFileDevice::Permissions perms = {}) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        return false;
    f.close();
    return perms ? f.setPermissions(perms) : true;
}

inline QByteArray readFile(const QString &path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A stand-in executable: a shell script that, started from its folder, writes who it is
// into the file "started" there.
inline QByteArray fakeExecutable(const QByteArray &who) {
    return "#!/bin/sh\nprintf '%s' '" + who + "' > started\n";
}

constexpr auto kExecutable =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
    QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser | QFileDevice::ReadGroup |
    QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::ExeOther;

// Records what the update asks of the operating system; it can also really start the
// installer, but it never ends the test process.
class FakeLauncher final : public ProcessLauncher {
public:
    QString executable;
    qint64 pid = 424242;
    bool reallyStart = false;
    std::optional<QString> startFailure;

    QStringList events;
    QList<DetachedCommand> started;
    QList<int> exitCodes;

    QString executablePath() const override { return executable; }
    qint64 processId() const override { return pid; }
    std::optional<QString> startDetached(const DetachedCommand &command) override {
        events.append(QStringLiteral("start"));
        started.append(command);
        if (startFailure) return startFailure;
        if (reallyStart) return SystemProcessLauncher().startDetached(command);
        return std::nullopt;
    }
    void exitProcess(int code) override {
        events.append(QStringLiteral("exit"));
        exitCodes.append(code);
    }
};

// An installation in a temporary folder, a private temporary root for the work folders,
// and an UpdateService over them with short time limits.
class UpdateTest : public ::testing::Test {
protected:
    UpdateTest() {
        installDir = dir.filePath(QStringLiteral("programas/Tessaly"));
        tempRoot = dir.filePath(QStringLiteral("tmp"));
        QDir().mkpath(tempRoot);
        launcher.executable = installDir + QStringLiteral("/tessaly");
        writeFile(launcher.executable, fakeExecutable("old"), kExecutable);
        writeFile(installDir + QStringLiteral("/dados.txt"), "mantido");
    }

    UpdateService service(UpdateLimits limits = {}) {
        UpdateService::Options options;
        options.tempRoot = tempRoot;
        options.limits = limits;
        options.beforeExit = [this] { launcher.events.append(QStringLiteral("beforeExit")); };
        return UpdateService(&network, &launcher, options);
    }

    std::optional<QString> install(const UpdateInfo &info, UpdateLimits limits = {}) {
        UpdateService updates = service(limits);
        const UpdateService::ProgressCallback onProgress = [this](double f) { progress.append(f); };
        auto result = runTask(updates.downloadAndInstall(info, onProgress));
        // Idle kept-alive connections would hold a stopping test server for seconds.
        network.clearConnectionCache();
        return result;
    }

    // What is left in the temporary root (work folders that were not removed).
    QStringList leftovers() const {
        return QDir(tempRoot).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    }

    // The package folder of a release: its version.json and zip.
    static void writeRelease(const QString &folder, const QString &version, const QByteArray &zip) {
        writeFile(folder + QStringLiteral("/version.json"),
                  QStringLiteral(R"({"version": "%1", "notes": ["Relatórios novos", "Correções"]})")
                      .arg(version)
                      .toUtf8());
        writeFile(folder + QStringLiteral("/Tessaly-%1.zip").arg(version), zip);
    }

    QTemporaryDir dir;
    QString installDir;
    QString tempRoot;
    QNetworkAccessManager network;
    FakeLauncher launcher;
    QList<double> progress;
};

} // namespace tessaly::test
