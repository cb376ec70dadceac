/*
 * Tests the updater's installer scripts and the commands that start them. The sh script receives
 * every path as a quoted positional argument, and the cmd script reads every path from
 * TESSALY_UPDATE_* environment variables, so a folder name full of shell and cmd metacharacters is
 * never read as script text. Static tests check the generated command and the script text line by
 * line. InstallerRun runs the real sh script against an installation under such a folder: a
 * ServerProcess serves the release, and a short `sleep` stands in for the application whose pid
 * the script waits on. Another test runs the script alone to finish an interrupted swap. Last,
 * SystemProcessLauncher is checked starting a detached shell with a given environment and folder.
 */
#include "core/update/update_installer.h"
#include "update_fixture.h"

#include <QProcess>
#include <QRegularExpression>
#include <QSet>

namespace tessaly::test {
namespace {

using update::InstallLayout;

// A folder name that would change what a script does if it were ever pasted into one.
const QString kNastyFolder = QStringLiteral("inst 'a' \"b\" 100% %PATH% & $HOME `id` ;x !y");

TEST(InstallerCommand, TheShScriptGetsEveryPathVerbatimAsAnArgument) {
    const QString root = QStringLiteral("/home/coach/") + kNastyFolder;
    // The staging and backup folders are hidden siblings of the installation folder, named after
    // it.
    const auto layout = update::installLayoutFor(root + QStringLiteral("/Tessaly/tessaly"));
    ASSERT_TRUE(layout.has_value());
    EXPECT_EQ(layout->installDir, root + QStringLiteral("/Tessaly"));
    EXPECT_EQ(layout->executableName, QStringLiteral("tessaly"));
    EXPECT_EQ(layout->stagingDir, root + QStringLiteral("/.Tessaly.update-staging"));
    EXPECT_EQ(layout->backupDir, root + QStringLiteral("/.Tessaly.update-backup"));

    const QString work =
        QStringLiteral("/tmp/") + kNastyFolder + QStringLiteral("/tessaly-update-AbC123");
    const DetachedCommand command =
        update::unixInstallerCommand(*layout, work + QStringLiteral("/app-update.sh"),
                                     work + QStringLiteral("/app-update-extracted"), work, 4321);
    EXPECT_EQ(command.program, QStringLiteral("/bin/sh"));
    // The argument order is script, application pid, payload, installation, executable name,
    // staging, backup and work folder; the script relies on these positions.
    EXPECT_EQ(command.arguments,
              (QStringList{work + QStringLiteral("/app-update.sh"), QStringLiteral("4321"),
                           work + QStringLiteral("/app-update-extracted"),
                           root + QStringLiteral("/Tessaly"), QStringLiteral("tessaly"),
                           layout->stagingDir, layout->backupDir, work}));
    EXPECT_TRUE(command.environment.isEmpty());

    // The script names no path of its own; every path it uses is one of its arguments, always
    // inside double quotes.
    const QString script = update::unixInstallerScript();
    EXPECT_FALSE(script.contains(QStringLiteral("/home"))) << script.toStdString();
    EXPECT_FALSE(script.contains(QStringLiteral("/tmp")));
    // For each use of a path variable outside a comment line, an odd count of double quotes before
    // it means the use sits inside an open quoted string. For example, `"$backup"` has one quote
    // before it, and 1 % 2 == 1.
    static const QRegularExpression use(
        QStringLiteral("\\$(pid|payload|install|exe|staging|backup|work|path)\\b"));
    int uses = 0;
    for (const QString &line : script.split(u'\n')) {
        if (line.trimmed().startsWith(u'#')) continue;
        for (auto it = use.globalMatch(line); it.hasNext(); ++uses) {
            const auto m = it.next();
            EXPECT_EQ(line.left(m.capturedStart()).count(u'"') % 2, 1) << line.toStdString();
        }
    }
    // The count guards against a vacuous pass: if the pattern matched nothing, the quoting check
    // above would never run.
    EXPECT_GT(uses, 20);
}

TEST(InstallerCommand, TheCmdScriptReadsEveryPathFromTheEnvironment) {
    const QString root = QStringLiteral("C:/Users/Coach/") + kNastyFolder;
    InstallLayout layout;
    layout.executable = root + QStringLiteral("/Tessaly/Tessaly.exe");
    layout.installDir = root + QStringLiteral("/Tessaly");
    layout.executableName = QStringLiteral("Tessaly.exe");
    layout.stagingDir = root + QStringLiteral("/.Tessaly.update-staging");
    layout.backupDir = root + QStringLiteral("/.Tessaly.update-backup");
    const QString work = QStringLiteral("C:/Users/Coach/AppData/Local/Temp/tessaly-update-AbC123");

    const DetachedCommand command = update::windowsInstallerCommand(
        layout, work + QStringLiteral("/app-update-extracted/Tessaly"), work,
        QStringLiteral("C:\\Windows"));
    // The interpreter path is built from the given system folder rather than looked up on PATH.
    EXPECT_EQ(command.program, QStringLiteral("C:\\Windows\\System32\\cmd.exe"));
    EXPECT_EQ(command.arguments,
              (QStringList{QStringLiteral("/d"), QStringLiteral("/v:off"), QStringLiteral("/c"),
                           QStringLiteral("app-update.cmd")}));
    EXPECT_EQ(command.workingDirectory,
              QStringLiteral("C:\\Users\\Coach\\AppData\\Local\\Temp\\tessaly-update-AbC123"));
    // The environment values use backslashes, the separator cmd tools expect.
    const QString nativeRoot = QString(root).replace(u'/', u'\\');
    const QList<QPair<QString, QString>> expected = {
        {QStringLiteral("TESSALY_UPDATE_PAYLOAD"),
         command.workingDirectory + QStringLiteral("\\app-update-extracted\\Tessaly")},
        {QStringLiteral("TESSALY_UPDATE_INSTALL"), nativeRoot + QStringLiteral("\\Tessaly")},
        {QStringLiteral("TESSALY_UPDATE_EXE"),
         nativeRoot + QStringLiteral("\\Tessaly\\Tessaly.exe")},
        {QStringLiteral("TESSALY_UPDATE_EXE_NAME"), QStringLiteral("Tessaly.exe")},
        {QStringLiteral("TESSALY_UPDATE_STAGING"),
         nativeRoot + QStringLiteral("\\.Tessaly.update-staging")},
        {QStringLiteral("TESSALY_UPDATE_BACKUP"),
         nativeRoot + QStringLiteral("\\.Tessaly.update-backup")},
        {QStringLiteral("TESSALY_UPDATE_WORK"), command.workingDirectory},
    };
    EXPECT_EQ(command.environment, expected);

    const QString script = update::windowsInstallerScript();
    // With no drive letter in the script, every path it uses has to come from the environment.
    EXPECT_FALSE(script.contains(QStringLiteral("C:"))) << script.toStdString();
    EXPECT_FALSE(script.contains(QStringLiteral("Expand-Archive")));
    EXPECT_FALSE(script.contains(QStringLiteral("EnableDelayedExpansion")));
    const QStringList lines = script.split(QStringLiteral("\r\n"));
    // Splitting on CR LF leaves an empty last element only when the text ends with CR LF; the next
    // check rejects any bare LF.
    ASSERT_TRUE(lines.last().isEmpty()) << "every line ends with CR LF";
    EXPECT_FALSE(script.contains(QRegularExpression(QStringLiteral("[^\r]\n"))));
    EXPECT_EQ(lines.first(), QStringLiteral("@echo off"));

    // Variables are only ours, the system folder and the loop's own.
    QSet<QString> allowed = {QStringLiteral("SystemRoot"), QStringLiteral("errorlevel"),
                             QStringLiteral("n")};
    for (const auto &[name, value] : expected) allowed.insert(name);
    static const QRegularExpression variable(QStringLiteral("%([^%\\s]+)%"));
    QSet<QString> labels, jumps;
    for (const QString &line : lines) {
        if (line.startsWith(QStringLiteral("rem "))) continue;
        for (auto it = variable.globalMatch(line); it.hasNext();) {
            const QString name = it.next().captured(1);
            EXPECT_TRUE(allowed.contains(name))
                << name.toStdString() << " in " << line.toStdString();
        }
        // Every use of a path variable is inside double quotes.
        for (auto it = variable.globalMatch(line); it.hasNext();) {
            const auto m = it.next();
            if (!m.captured(1).startsWith(QStringLiteral("TESSALY_UPDATE_"))) continue;
            // This uses the same odd-quote count as the sh check, limited to the TESSALY_UPDATE_
            // variables.
            EXPECT_EQ(line.left(m.capturedStart()).count(u'"') % 2, 1) << line.toStdString();
        }
        if (line.startsWith(u':')) labels.insert(line.mid(1));
        static const QRegularExpression jump(QStringLiteral("goto (\\w+)"));
        for (auto it = jump.globalMatch(line); it.hasNext();) jumps.insert(it.next().captured(1));
    }
    // Every label jumped to has to exist.
    EXPECT_TRUE(labels.contains(jumps)) << "every goto has its label";
    // The copy is tried at most ten times, and the new files never go straight into the
    // installation folder.
    EXPECT_TRUE(script.contains(QStringLiteral("if %n% geq 10 goto giveup")));
    // A robocopy straight from the payload into the installation folder would leave a half-updated
    // installation if the copy failed.
    EXPECT_FALSE(script.contains(
        QStringLiteral("robocopy \"%TESSALY_UPDATE_PAYLOAD%\" \"%TESSALY_UPDATE_INSTALL%\"")));
}

// The generated sh script run for real, against an installation in a temporary folder whose
// path is as awkward as a path can be.
class InstallerRun : public UpdateTest {
protected:
    InstallerRun() {
        // The installation holds an old executable, a data file that is not in any package, and an
        // old library that the package replaces.
        nastyInstall = dir.filePath(kNastyFolder + QStringLiteral("/Tessaly"));
        launcher.executable = nastyInstall + QStringLiteral("/tessaly");
        writeFile(launcher.executable, fakeExecutable("old"), kExecutable);
        writeFile(nastyInstall + QStringLiteral("/dados.txt"), "mantido");
        writeFile(nastyInstall + QStringLiteral("/lib/libtessaly.so"), "antiga");
        launcher.reallyStart = true;
        // The application that the script waits for: it ends a moment after the update.
        appStandIn.start(QStringLiteral("sleep"), {QStringLiteral("1")});
        appStandIn.waitForStarted();
        launcher.pid = appStandIn.processId();
    }
    ~InstallerRun() override { appStandIn.waitForFinished(5000); }

    void runUpdate(const QByteArray &zip) {
        const QString folder = dir.filePath(QStringLiteral("release"));
        writeRelease(folder, QStringLiteral("9.2.0"), zip);
        // A real server publishes the release folder, and checkForUpdate from version 1.0.0 on
        // linux must find version 9.2.0.
        ServerProcess server({QStringLiteral("--update-dir"), folder});
        const auto info = runTask(checkForUpdate(ServerConfig(server.baseUrl()), &network,
                                                 QStringLiteral("1.0.0"), QStringLiteral("linux")));
        ASSERT_TRUE(info.has_value());
        ASSERT_EQ(install(*info), std::nullopt);
        ASSERT_EQ(launcher.exitCodes, QList<int>{0});
        // The script removes its work folder after starting the application.
        const bool finished = QTest::qWaitFor(
            [this] {
                // The started program creates the file before it writes to it: wait for its word.
                return !readFile(nastyInstall + QStringLiteral("/started")).isEmpty() &&
                       leftovers().isEmpty();
            },
            30000);
        ASSERT_TRUE(finished) << "installer did not finish; left: "
                              << leftovers().join(u' ').toStdString();
    }

    // Hidden entries are included so that a leftover staging or backup folder shows up.
    QStringList besideInstallation() const {
        return QDir(dir.filePath(kNastyFolder))
            .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    }

    QString nastyInstall;
    QProcess appStandIn;
};

TEST_F(InstallerRun, SwapsInTheNewFilesKeepsTheOthersAndStartsTheNewVersion) {
    runUpdate(makeZip({{QStringLiteral("Tessaly/tessaly"), fakeExecutable("new"), 0100755},
                       {QStringLiteral("Tessaly/lib/libtessaly.so"), "nova", 0100644},
                       {QStringLiteral("Tessaly/plugins/novo.so"), "plugin", 0100644}}));

    EXPECT_EQ(appStandIn.state(), QProcess::NotRunning)
        << "the script waited for the application to end";
    EXPECT_EQ(readFile(nastyInstall + QStringLiteral("/started")), QByteArray("new"));
    EXPECT_EQ(readFile(launcher.executable), fakeExecutable("new"));
    EXPECT_TRUE(QFileInfo(launcher.executable).isExecutable());
    EXPECT_EQ(readFile(nastyInstall + QStringLiteral("/lib/libtessaly.so")), QByteArray("nova"));
    EXPECT_EQ(readFile(nastyInstall + QStringLiteral("/plugins/novo.so")), QByteArray("plugin"));
    // A file the package does not contain is kept.
    EXPECT_EQ(readFile(nastyInstall + QStringLiteral("/dados.txt")), QByteArray("mantido"));
    EXPECT_EQ(besideInstallation(), QStringList{QStringLiteral("Tessaly")})
        << "no staging or backup folder left";
}

TEST_F(InstallerRun, ACopyThatFailsLeavesTheInstallationAsItWasAndStartsIt) {
    // "lib" is a folder in the installation and a file in the package: the copy fails half-way.
    runUpdate(makeZip({{QStringLiteral("tessaly"), fakeExecutable("new"), 0100755},
                       {QStringLiteral("lib"), "um arquivo", 0100644}}));

    EXPECT_EQ(readFile(nastyInstall + QStringLiteral("/started")), QByteArray("old"));
    EXPECT_EQ(readFile(launcher.executable), fakeExecutable("old"));
    EXPECT_EQ(readFile(nastyInstall + QStringLiteral("/lib/libtessaly.so")), QByteArray("antiga"));
    EXPECT_EQ(besideInstallation(), QStringList{QStringLiteral("Tessaly")});
}

TEST(InstallerScript, AnInterruptedSwapIsFinishedFromTheBackup) {
    // A previous run stopped between its two renames: only the backup holds the installation.
    QTemporaryDir dir;
    const QString install = dir.filePath(QStringLiteral("apps/Tessaly"));
    const QString backup = dir.filePath(QStringLiteral("apps/.Tessaly.update-backup"));
    const QString work = dir.filePath(QStringLiteral("work"));
    ASSERT_TRUE(writeFile(backup + QStringLiteral("/tessaly"), fakeExecutable("old"), kExecutable));
    ASSERT_TRUE(
        writeFile(work + QStringLiteral("/payload/tessaly"), fakeExecutable("new"), kExecutable));
    ASSERT_TRUE(
        writeFile(work + QStringLiteral("/app-update.sh"), update::unixInstallerScript().toUtf8()));

    // This pid belongs to a process that has already ended, so the script does not wait before
    // resuming.
    QProcess ended;
    ended.start(QStringLiteral("true"));
    ASSERT_TRUE(ended.waitForStarted());
    const qint64 endedPid = ended.processId();
    ASSERT_TRUE(ended.waitForFinished());
    const auto layout = update::installLayoutFor(install + QStringLiteral("/tessaly"));
    ASSERT_TRUE(layout.has_value());
    const DetachedCommand command =
        update::unixInstallerCommand(*layout, work + QStringLiteral("/app-update.sh"),
                                     work + QStringLiteral("/payload"), work, endedPid);
    QProcess script;
    script.start(command.program, command.arguments);
    ASSERT_TRUE(script.waitForFinished(20000));
    EXPECT_EQ(script.exitCode(), 0) << script.readAllStandardError().toStdString();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return !readFile(install + QStringLiteral("/started")).isEmpty(); }, 20000));
    EXPECT_EQ(readFile(install + QStringLiteral("/started")), QByteArray("new"));
    // The backup is consumed once the swap finishes, and the work folder is removed.
    EXPECT_FALSE(QFileInfo::exists(backup));
    EXPECT_FALSE(QFileInfo::exists(work));
}

} // namespace
} // namespace tessaly::test

namespace tessaly::test {
namespace {

TEST(SystemLauncher, NamesThisProgramAndStartsDetachedWithTheGivenEnvironmentAndFolder) {
    SystemProcessLauncher launcher;
    // The launcher reports the canonical path and pid of the running test program.
    EXPECT_EQ(launcher.executablePath(),
              QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath());
    EXPECT_EQ(launcher.processId(), QCoreApplication::applicationPid());

    QTemporaryDir dir;
    DetachedCommand command;
    command.program = QStringLiteral("/bin/sh");
    // `sh` becomes $0 and "um $argumento" becomes $1. The expected output shows that $1 arrives
    // unexpanded and that the environment value's %, & and quotes pass through unchanged.
    command.arguments = {QStringLiteral("-c"),
                         QStringLiteral("printf '%s|%s' \"$TESSALY_TEST_VALUE\" \"$1\" > out"),
                         QStringLiteral("sh"), QStringLiteral("um $argumento")};
    command.environment = {
        {QStringLiteral("TESSALY_TEST_VALUE"), QStringLiteral("100% & \"aspas\"")}};
    command.workingDirectory = dir.path();
    EXPECT_EQ(launcher.startDetached(command), std::nullopt);
    const QString out = dir.filePath(QStringLiteral("out"));
    // The file can exist before printf writes to it, so the wait is for the separator rather than
    // for the file.
    ASSERT_TRUE(QTest::qWaitFor([&] { return readFile(out).contains('|'); }, 20000));
    EXPECT_EQ(readFile(out), QByteArray("100% & \"aspas\"|um $argumento"));

    command.program = dir.filePath(QStringLiteral("não existe"));
    // A program that does not exist gives back a non-empty message instead of nullopt.
    const auto failure = launcher.startDetached(command);
    ASSERT_TRUE(failure.has_value());
    EXPECT_FALSE(failure->isEmpty());
}

} // namespace
} // namespace tessaly::test
