#pragma once

#include "core/platform/process_launcher.h"

#include <QString>

#include <optional>

namespace tessaly::update {

// Where an update is installed. The new installation is put together in a folder next to
// the current one and then swapped with it, so a half-copied installation never starts.
struct InstallLayout {
    QString executable;     // the running executable, absolute
    QString installDir;     // the folder that holds it
    QString executableName; // its file name
    QString stagingDir;     // next to installDir: the new installation is assembled here
    QString backupDir;      // next to installDir: the old installation during the swap
};

// The layout for the running executable (its symbolic links resolved), or none when its
// folder is a root, which leaves nowhere to assemble the new installation.
std::optional<InstallLayout> installLayoutFor(const QString &executablePath);

// Whether files can be created in the installation folder and in the folder around it,
// which the swap needs. Probed by creating and removing a file in each.
bool canReplaceInstallation(const InstallLayout &layout);

// The folder of the unpacked package that holds the application: the package's top-level
// "Tessaly" folder when that holds the executable, else the package's root; none when
// neither holds a file of the executable's name.
std::optional<QString> payloadDirFor(const QString &extractedDir, const QString &executableName);

// The installer scripts. Neither contains a path: every path reaches the script from
// outside (arguments for sh, environment variables for cmd), so no path can change what
// the script does.
QString unixInstallerScript();
QString windowsInstallerScript();

// File names of the script in the work folder.
inline constexpr const char *kUnixScriptName = "app-update.sh";
inline constexpr const char *kWindowsScriptName = "app-update.cmd";

// How the script is started. The sh script takes, in order: the pid of the application
// that is ending, the payload folder, the installation folder, the executable's name, the
// staging folder, the backup folder and the work folder (removed at the end).
DetachedCommand unixInstallerCommand(const InstallLayout &layout, const QString &scriptPath,
                                     const QString &payloadDir, const QString &workDir, qint64 pid);
// The cmd script runs from the work folder under the command interpreter of systemRoot
// (for example C:\Windows) and reads every path from the TESSALY_UPDATE_* variables.
DetachedCommand windowsInstallerCommand(const InstallLayout &layout, const QString &payloadDir,
                                        const QString &workDir, const QString &systemRoot);

} // namespace tessaly::update
