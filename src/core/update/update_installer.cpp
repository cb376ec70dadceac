/*
 * Prepares a self-update swap. installLayoutFor places the staging and backup folders as hidden
 * siblings of the install folder, canReplaceInstallation probes write access, and payloadDirFor
 * finds the executable in the unpacked package. The shell or batch script copies the current
 * install into staging, overlays the payload, renames install to backup and staging to install,
 * and moves the backup back when the last rename fails. The two command builders pass every path
 * to those scripts only as arguments or environment variables, and the scripts then relaunch the
 * executable from the install folder.
 */
#include "core/update/update_installer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

namespace tessaly::update {

namespace {

QString windowsPath(QString path) { return path.replace(u'/', u'\\'); }

// The probe file is removed when the QTemporaryFile goes out of scope, so a successful check
// leaves nothing behind.
bool canCreateFileIn(const QString &dir) {
    QTemporaryFile probe(dir + QStringLiteral("/.tessaly-write-test-XXXXXX"));
    return probe.open();
}

} // namespace

std::optional<InstallLayout> installLayoutFor(const QString &executablePath) {
    QFileInfo exe(executablePath);
    // The canonical path resolves symbolic links so the layout describes the real folder; when it
    // cannot be resolved, the given path is used as is.
    const QString canonical = exe.canonicalFilePath();
    if (!canonical.isEmpty()) exe = QFileInfo(canonical);
    const QString installDir = QDir::cleanPath(exe.absolutePath());
    const QFileInfo install(installDir);
    // Staging and backup sit beside the install folder, so an install folder at the root of the
    // file system, which has no parent, is refused.
    if (QDir(installDir).isRoot() || install.fileName().isEmpty()) return std::nullopt;
    const QString around = QDir::cleanPath(install.absolutePath());

    InstallLayout layout;
    layout.executable = QDir::cleanPath(exe.absoluteFilePath());
    layout.installDir = installDir;
    layout.executableName = exe.fileName();
    // Example: for /opt/Tessaly/tessaly, around is /opt and staging becomes
    // /opt/.Tessaly.update-staging; for /app/x, around is "/" and gets no second slash.
    const QString base =
        (around.endsWith(u'/') ? around : around + u'/') + u'.' + install.fileName();
    layout.stagingDir = base + QStringLiteral(".update-staging");
    layout.backupDir = base + QStringLiteral(".update-backup");
    return layout;
}

// The install folder and its parent must both accept new files, since the swap renames the install
// folder and creates its staging sibling.
bool canReplaceInstallation(const InstallLayout &layout) {
    return canCreateFileIn(layout.installDir) &&
           canCreateFileIn(QFileInfo(layout.stagingDir).absolutePath());
}

// A "Tessaly" subfolder holding the executable is preferred over the archive's top level.
std::optional<QString> payloadDirFor(const QString &extractedDir, const QString &executableName) {
    const QString nested = extractedDir + QStringLiteral("/Tessaly");
    if (QFileInfo(nested + u'/' + executableName).isFile()) return nested;
    if (QFileInfo(extractedDir + u'/' + executableName).isFile()) return extractedDir;
    return std::nullopt;
}

QString unixInstallerScript() {
    // Its seven positional arguments are in the order unixInstallerCommand passes them. Exit code
    // 2 means a malformed argument and 1 means the app did not exit within about 120 s; on every
    // other path the script relaunches the install folder's executable.
    return QStringLiteral(R"SH(#!/bin/sh
# Instalador de atualização do Tessaly. O pacote já foi baixado, conferido (tamanho e
# SHA-256) e desempacotado pelo próprio app; aqui só se trocam os arquivos.
# Todo caminho chega como argumento; nenhum é escrito neste arquivo.
pid="$1"
payload="$2"
install="$3"
exe="$4"
staging="$5"
backup="$6"
work="$7"

cd / || exit 1
case "$pid" in
  ''|0|*[!0-9]*) exit 2 ;;
esac
case "$exe" in
  ''|.|..|*/*) exit 2 ;;
esac
for path in "$payload" "$install" "$staging" "$backup" "$work"; do
  case "$path" in
    /*) ;;
    *) exit 2 ;;
  esac
done

# Espera o app atual terminar antes de mexer nos arquivos dele. Se ele não terminar em
# dois minutos, nada é trocado.
waited=0
while kill -0 "$pid" 2>/dev/null; do
  if [ "$waited" -ge 120 ]; then
    rm -rf "$work"
    exit 1
  fi
  sleep 1
  waited=$((waited + 1))
done

# Uma troca interrompida antes deixa só a reserva: ela volta a ser a instalação.
if [ ! -e "$install" ] && [ -d "$backup" ]; then
  mv "$backup" "$install"
fi
if [ -d "$install" ]; then
  rm -rf "$backup"
fi
rm -rf "$staging"

# A nova instalação é montada ao lado (cópia da atual mais os arquivos novos) e só então
# trocada pela atual, de modo que uma cópia pela metade nunca é iniciada.
if [ -f "$payload/$exe" ] &&
   cp -R -P -p "$install" "$staging" &&
   cp -R -P -p "$payload/." "$staging/" &&
   chmod a+x "$staging/$exe"; then
  if mv "$install" "$backup"; then
    if mv "$staging" "$install"; then
      rm -rf "$backup"
    else
      mv "$backup" "$install"
    fi
  fi
fi
rm -rf "$staging"

# Abre a versão nova (ou a atual, se a troca não aconteceu) sem esperar por ela.
(cd "$install" && exec "./$exe" </dev/null >/dev/null 2>&1) &
rm -rf "$work"
exit 0
)SH");
}

QString windowsInstallerScript() {
    // When the copy or a rename fails the script retries the whole swap from copyloop, up to 10
    // times. A robocopy exit code of 8 or more signals a failed copy. When the payload lacks the
    // executable, the script relaunches without touching the install.
    static const char *const lines[] = {
        "@echo off",
        "chcp 65001 >nul",
        "setlocal DisableDelayedExpansion",
        "rem Os caminhos chegam nas variáveis TESSALY_UPDATE_*; nenhum caminho é escrito neste "
        "arquivo.",
        "rem Sai da pasta de trabalho para que ela possa ser apagada no fim.",
        "cd /d \"%SystemRoot%\"",
        "rem Espera inicial para o app atual liberar o executável.",
        "ping 127.0.0.1 -n 3 >nul",
        "rem Sem exe nos arquivos novos = pacote inválido: NÃO tocar na instalação.",
        "if not exist \"%TESSALY_UPDATE_PAYLOAD%\\%TESSALY_UPDATE_EXE_NAME%\" goto relaunch",
        "set /a n=0",
        ":copyloop",
        "rem Uma troca interrompida deixa só a reserva: ela volta a ser a instalação.",
        "if not exist \"%TESSALY_UPDATE_INSTALL%\\\" if exist \"%TESSALY_UPDATE_BACKUP%\\\" "
        "move \"%TESSALY_UPDATE_BACKUP%\" \"%TESSALY_UPDATE_INSTALL%\" >nul 2>&1",
        "rd /s /q \"%TESSALY_UPDATE_STAGING%\" >nul 2>&1",
        "rem A nova instalação é montada ao lado (cópia da atual mais os arquivos novos) e só "
        "então trocada.",
        "robocopy \"%TESSALY_UPDATE_INSTALL%\" \"%TESSALY_UPDATE_STAGING%\" /E /R:2 /W:1 >nul",
        "if %errorlevel% geq 8 goto retry",
        "robocopy \"%TESSALY_UPDATE_PAYLOAD%\" \"%TESSALY_UPDATE_STAGING%\" /E /R:2 /W:1 >nul",
        "if %errorlevel% geq 8 goto retry",
        "rd /s /q \"%TESSALY_UPDATE_BACKUP%\" >nul 2>&1",
        "move \"%TESSALY_UPDATE_INSTALL%\" \"%TESSALY_UPDATE_BACKUP%\" >nul 2>&1",
        "if errorlevel 1 goto retry",
        "move \"%TESSALY_UPDATE_STAGING%\" \"%TESSALY_UPDATE_INSTALL%\" >nul 2>&1",
        "if errorlevel 1 goto rollback",
        "rd /s /q \"%TESSALY_UPDATE_BACKUP%\" >nul 2>&1",
        "goto relaunch",
        ":rollback",
        "move \"%TESSALY_UPDATE_BACKUP%\" \"%TESSALY_UPDATE_INSTALL%\" >nul 2>&1",
        ":retry",
        "rem No máximo 10 tentativas (o executável antigo pode demorar a ser liberado).",
        "set /a n+=1",
        "if %n% geq 10 goto giveup",
        "ping 127.0.0.1 -n 2 >nul",
        "goto copyloop",
        ":giveup",
        "rd /s /q \"%TESSALY_UPDATE_STAGING%\" >nul 2>&1",
        ":relaunch",
        "start \"\" /d \"%TESSALY_UPDATE_INSTALL%\" \"%TESSALY_UPDATE_EXE%\"",
        "rem Apaga a pasta de trabalho, com este script dentro.",
        "(goto) 2>nul & rd /s /q \"%TESSALY_UPDATE_WORK%\" >nul 2>&1",
    };
    QString script;
    // Lines are joined with CR LF, the line end cmd.exe batch files use.
    for (const char *line : lines) script += QString::fromUtf8(line) + QStringLiteral("\r\n");
    return script;
}

// After the script path, the arguments become $1 to $7 in the script; pid is passed as decimal
// digits, which the script requires.
DetachedCommand unixInstallerCommand(const InstallLayout &layout, const QString &scriptPath,
                                     const QString &payloadDir, const QString &workDir,
                                     qint64 pid) {
    DetachedCommand command;
    command.program = QStringLiteral("/bin/sh");
    command.arguments = {scriptPath,
                         QString::number(pid),
                         payloadDir,
                         layout.installDir,
                         layout.executableName,
                         layout.stagingDir,
                         layout.backupDir,
                         workDir};
    // The script starts in "/" and changes to "/" again itself, keeping the work folder free to
    // delete.
    command.workingDirectory = QStringLiteral("/");
    return command;
}

DetachedCommand windowsInstallerCommand(const InstallLayout &layout, const QString &payloadDir,
                                        const QString &workDir, const QString &systemRoot) {
    DetachedCommand command;
    // The interpreter by its full path: a cmd.exe lying next to the application is never run.
    command.program = windowsPath(systemRoot) + QStringLiteral("\\System32\\cmd.exe");
    // The script is named relative to the working folder, so its path is never parsed by
    // cmd; /d skips AutoRun commands and /v:off keeps "!" in paths literal.
    command.arguments = {QStringLiteral("/d"), QStringLiteral("/v:off"), QStringLiteral("/c"),
                         QString::fromLatin1(kWindowsScriptName)};
    // The script is found by its bare name in this folder, so it must be written into workDir.
    command.workingDirectory = windowsPath(workDir);
    // TESSALY_UPDATE_EXE is the full path used for the relaunch, while TESSALY_UPDATE_EXE_NAME is
    // the bare name looked up inside the payload.
    command.environment = {
        {QStringLiteral("TESSALY_UPDATE_PAYLOAD"), windowsPath(payloadDir)},
        {QStringLiteral("TESSALY_UPDATE_INSTALL"), windowsPath(layout.installDir)},
        {QStringLiteral("TESSALY_UPDATE_EXE"), windowsPath(layout.executable)},
        {QStringLiteral("TESSALY_UPDATE_EXE_NAME"), layout.executableName},
        {QStringLiteral("TESSALY_UPDATE_STAGING"), windowsPath(layout.stagingDir)},
        {QStringLiteral("TESSALY_UPDATE_BACKUP"), windowsPath(layout.backupDir)},
        {QStringLiteral("TESSALY_UPDATE_WORK"), windowsPath(workDir)},
    };
    return command;
}

} // namespace tessaly::update
