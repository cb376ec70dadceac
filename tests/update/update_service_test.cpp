/*
 * Covers the download side of an update. packageUrlFor and isAllowedPackageUrl are tested on their
 * own first. Then full UpdateService runs go against either a real tessaly-server serving a
 * release folder or a ScriptedServer with one canned reply. ServedUpdate writes the release,
 * starts the server, gets an offer from checkForUpdate and installs it through the fixture's
 * install, which runs the task with a FakeLauncher. Each run is judged by the returned message,
 * the launcher's recorded events, what stays in the private temporary root, and whether the
 * installed executable changed.
 */
#include "core/update/update_installer.h"
#include "support/scripted_server.h"
#include "update_fixture.h"

namespace tessaly::test {
namespace {

// An https URL with no query gets "?v=" plus the version appended, and an existing query is kept
// unchanged. Plain http to a remote host is upgraded to https, while loopback hosts keep http.
// Other schemes, relative names, a missing host, an empty string and a scheme with a space are
// refused.
TEST(PackageUrl, HttpsOnlyExceptForLoopbackAndTheVersionWhenThereIsNoQuery) {
    struct Case {
        const char *url;
        const char *expected; // nullptr: refused
    } cases[] = {
        {"https://dl.example.com/Tessaly.zip", "https://dl.example.com/Tessaly.zip?v=2.0.0"},
        {"https://dl.example.com/Tessaly.zip?canal=beta",
         "https://dl.example.com/Tessaly.zip?canal=beta"},
        {"http://dl.example.com/Tessaly.zip", "https://dl.example.com/Tessaly.zip?v=2.0.0"},
        {"http://127.0.0.1:8787/app/update/package.zip",
         "http://127.0.0.1:8787/app/update/package.zip?v=2.0.0"},
        {"http://localhost/p.zip?x=1", "http://localhost/p.zip?x=1"},
        {"ftp://dl.example.com/Tessaly.zip", nullptr},
        {"file:///tmp/Tessaly.zip", nullptr},
        {"Tessaly.zip", nullptr},
        {"https://", nullptr},
        {"", nullptr},
        {"ht tp://x/y.zip", nullptr},
    };
    for (const auto &c : cases) {
        UpdateInfo info;
        info.version = QStringLiteral("2.0.0");
        info.url = QString::fromUtf8(c.url);
        const auto url = update::packageUrlFor(info);
        if (c.expected) {
            ASSERT_TRUE(url.has_value()) << c.url;
            EXPECT_EQ(url->toString(), QString::fromUtf8(c.expected)) << c.url;
        } else {
            EXPECT_FALSE(url.has_value()) << c.url;
        }
    }
    // Checked alone, isAllowedPackageUrl refuses http to a remote host rather than upgrading it.
    // The bracketed IPv6 loopback passes.
    EXPECT_TRUE(update::isAllowedPackageUrl(QUrl(QStringLiteral("https://cdn.example.com/a.zip"))));
    EXPECT_TRUE(update::isAllowedPackageUrl(QUrl(QStringLiteral("http://[::1]:9/a.zip"))));
    EXPECT_FALSE(update::isAllowedPackageUrl(QUrl(QStringLiteral("http://cdn.example.com/a.zip"))));
}

// A release served by a real tessaly-server from its update folder.
class ServedUpdate : public UpdateTest {
protected:
    // The bytes are kept in package so the offered digest and size can be compared with them.
    // Assigning server destroys any previous server owned by the unique_ptr before the new one
    // takes its place.
    void serve(const QByteArray &zip, const QString &version = QStringLiteral("9.1.0")) {
        package = zip;
        const QString folder = dir.filePath(QStringLiteral("release"));
        writeRelease(folder, version, zip);
        server =
            std::make_unique<ServerProcess>(QStringList{QStringLiteral("--update-dir"), folder});
    }
    // Asks the server whether a version newer than current exists for "linux". The connection
    // cache is cleared for the same reason as in install.
    std::optional<UpdateInfo> check(const QString &current = QStringLiteral("1.0.0")) {
        auto info = runTask(checkForUpdate(ServerConfig(server->baseUrl()), &network, current,
                                           QStringLiteral("linux")));
        network.clearConnectionCache();
        return info;
    }
    // The executable sits at "Tessaly/tessaly", matching the fixture's executable name, next to a
    // 200000-byte library.
    static QByteArray goodPackage() {
        return makeZip(
            {{QStringLiteral("Tessaly/tessaly"), fakeExecutable("new"), 0100755},
             {QStringLiteral("Tessaly/lib/libtessaly.so"), QByteArray(200000, 'L'), 0100644}});
    }

    QByteArray package;
    std::unique_ptr<ServerProcess> server;
};

TEST_F(ServedUpdate, NothingNewerMeansNoUpdate) {
    serve(goodPackage());
    // An equal version and a higher one, even written with two parts, both give no offer.
    EXPECT_FALSE(check(QStringLiteral("9.1.0")).has_value());
    EXPECT_FALSE(check(QStringLiteral("10.0")).has_value());
}

TEST_F(ServedUpdate, ANewerVersionIsDownloadedVerifiedUnpackedAndHandedToTheInstaller) {
    serve(goodPackage());
    const auto info = check();
    ASSERT_TRUE(info.has_value());
    EXPECT_EQ(info->version, QStringLiteral("9.1.0"));
    // The offer carries the digest and size of exactly the bytes the server holds.
    EXPECT_EQ(info->sha256, sha256Hex(package));
    EXPECT_EQ(info->size, package.size());
    EXPECT_EQ(info->notes,
              (QStringList{QStringLiteral("Relatórios novos"), QStringLiteral("Correções")}));

    EXPECT_EQ(install(*info), std::nullopt);

    // The installer was started, then the pending save was written, then the process ended.
    EXPECT_EQ(launcher.events, (QStringList{QStringLiteral("start"), QStringLiteral("beforeExit"),
                                            QStringLiteral("exit")}));
    EXPECT_EQ(launcher.exitCodes, QList<int>{0});
    ASSERT_EQ(launcher.started.size(), 1);
    const DetachedCommand &command = launcher.started.first();
    EXPECT_EQ(command.program, QStringLiteral("/bin/sh"));
    // The eight arguments are listed in full further down.
    ASSERT_EQ(command.arguments.size(), 8);

    // The work folder is private, holds the script and the unpacked files, and no longer
    // the package itself.
    ASSERT_EQ(leftovers().size(), 1);
    const QString work = tempRoot + u'/' + leftovers().first();
    EXPECT_TRUE(leftovers().first().startsWith(QStringLiteral("tessaly-update-")));
    // Group and others get neither read nor write on the work folder.
    EXPECT_EQ(QFileInfo(work).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther |
                                               QFileDevice::WriteGroup | QFileDevice::WriteOther),
              QFileDevice::Permissions());
    EXPECT_FALSE(QFileInfo::exists(work + QStringLiteral("/app-update.zip")));
    const QString payload = work + QStringLiteral("/app-update-extracted/Tessaly");
    // Argument order: the script, the launcher's process id, the payload folder, the installation,
    // the executable name, hidden staging and backup folders beside the installation, and the work
    // folder.
    EXPECT_EQ(
        command.arguments,
        (QStringList{work + QStringLiteral("/app-update.sh"), QString::number(launcher.pid),
                     payload, installDir, QStringLiteral("tessaly"),
                     dir.filePath(QStringLiteral("programas/.Tessaly.update-staging")),
                     dir.filePath(QStringLiteral("programas/.Tessaly.update-backup")), work}));
    EXPECT_EQ(QString::fromUtf8(readFile(command.arguments.first())),
              update::unixInstallerScript());
    EXPECT_EQ(readFile(payload + QStringLiteral("/tessaly")), fakeExecutable("new"));
    EXPECT_TRUE(QFileInfo(payload + QStringLiteral("/tessaly")).permissions() &
                QFileDevice::ExeOwner);
    EXPECT_EQ(readFile(payload + QStringLiteral("/lib/libtessaly.so")), QByteArray(200000, 'L'));

    // The installation itself is left to the script.
    EXPECT_EQ(readFile(launcher.executable), fakeExecutable("old"));

    // Progress rose to the whole.
    ASSERT_FALSE(progress.isEmpty());
    // The progress values never fall, start at zero or above, and end at exactly 1.0.
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
    EXPECT_GE(progress.first(), 0.0);
    EXPECT_EQ(progress.last(), 1.0);
}

TEST_F(ServedUpdate, APackageFailingItsChecksIsDiscardedAndNothingStarts) {
    serve(goodPackage());
    const auto offered = check();
    ASSERT_TRUE(offered.has_value());
    const QString base = server->baseUrl();
    struct Case {
        const char *what;
        std::function<void(UpdateInfo &)> change;
        // For "size larger than served", the expected text reads, with N served bytes, "N de N+1
        // bytes". A missing digest is reported exactly like a wrong one.
        QString message;
    } cases[] = {
        {"digest of other bytes", [](UpdateInfo &i) { i.sha256 = sha256Hex("outro pacote"); },
         QStringLiteral("A atualização baixada não passou na verificação de segurança e foi "
                        "descartada. Tente de novo.")},
        {"no digest", [](UpdateInfo &i) { i.sha256.clear(); },
         QStringLiteral("A atualização baixada não passou na verificação de segurança e foi "
                        "descartada. Tente de novo.")},
        {"size larger than served", [](UpdateInfo &i) { i.size += 1; },
         QStringLiteral("Download incompleto (%1 de %2 bytes). Tente de novo.")
             .arg(package.size())
             .arg(package.size() + 1)},
        {"size smaller than served", [](UpdateInfo &i) { i.size -= 10; },
         QStringLiteral("Download incompleto")},
        {"404", [base](UpdateInfo &i) { i.url = base + QStringLiteral("/app/update/outro.zip"); },
         QStringLiteral("Falha ao baixar (404).")},
        {"not an address", [](UpdateInfo &i) { i.url = QStringLiteral("pacote.zip"); },
         QStringLiteral("URL de download inválida.")},
        {"not http", [](UpdateInfo &i) { i.url = QStringLiteral("file:///tmp/pacote.zip"); },
         QStringLiteral("URL de download inválida.")},
    };
    for (const auto &c : cases) {
        // Each case starts from a fresh copy of the offer. launcher.events is never cleared, so
        // its emptiness after each case also proves no earlier case started anything.
        UpdateInfo info = *offered;
        c.change(info);
        progress.clear();
        const auto message = install(info);
        ASSERT_TRUE(message.has_value()) << c.what;
        EXPECT_TRUE(message->startsWith(c.message)) << c.what << ": " << message->toStdString();
        EXPECT_TRUE(launcher.events.isEmpty()) << c.what;
        // A failed download leaves no work folder behind.
        EXPECT_TRUE(leftovers().isEmpty())
            << c.what << ": " << leftovers().join(u' ').toStdString();
    }
}

// These packages pass the download checks and fail only while unpacking or locating the payload. A
// prefix ending in "(" is followed by the offending entry. "no executable" fails because only
// "Tessaly.exe" is present, not "tessaly".
TEST_F(ServedUpdate, APackageThatCannotBeInstalledSafelyIsRefused) {
    struct Case {
        const char *what;
        QList<ZipEntry> entries;
        QString message;
    } cases[] = {
        {"entry leaving its folder",
         {{QStringLiteral("Tessaly/tessaly"), fakeExecutable("new"), 0100755},
          {QStringLiteral("../../../../programas/Tessaly/tessaly"), "sequestro", 0100755}},
         QStringLiteral(
             "Não foi possível instalar a atualização: o pacote tem um caminho não permitido (")},
        {"symbolic link",
         {{QStringLiteral("Tessaly/tessaly"), "/bin/sh", 0120777}},
         QStringLiteral(
             "Não foi possível instalar a atualização: o pacote tem um atalho simbólico (")},
        {"no executable",
         {{QStringLiteral("Tessaly/Tessaly.exe"), "MZ", 0100644}},
         QStringLiteral("Não foi possível instalar a atualização: o pacote não contém tessaly.")},
    };
    for (const auto &c : cases) {
        // serve replaces the previous server, and the reset at the end stops this one before the
        // next case starts.
        serve(makeZip(c.entries));
        const auto info = check();
        ASSERT_TRUE(info.has_value()) << c.what;
        const auto message = install(*info);
        ASSERT_TRUE(message.has_value()) << c.what;
        EXPECT_TRUE(message->startsWith(c.message)) << c.what << ": " << message->toStdString();
        EXPECT_TRUE(launcher.events.isEmpty()) << c.what;
        EXPECT_TRUE(leftovers().isEmpty()) << c.what;
        // The installed executable still holds the old script, so nothing reached the
        // installation.
        EXPECT_EQ(readFile(launcher.executable), fakeExecutable("old")) << c.what;
        server.reset();
    }
}

TEST_F(UpdateTest, AnInstallationThatCannotBeWrittenIsRefusedBeforeDownloading) {
    ScriptedServer server;
    server.on("GET", "/pacote.zip", ScriptedServer::raw(200, "PK", "application/zip"));
    // The canned reply is the two bytes "PK" with a matching digest and size, so the refusal can
    // only come from the writability check.
    UpdateInfo info{QStringLiteral("9.0.0"),
                    server.baseUrl() + QStringLiteral("/pacote.zip"),
                    {},
                    sha256Hex("PK"),
                    2};
    // Nobody, not even root, can create files under /proc.
    launcher.executable = QStringLiteral("/proc/tessaly-teste/tessaly");
    const auto message = install(info);
    ASSERT_TRUE(message.has_value());
    EXPECT_EQ(*message,
              QStringLiteral("Não foi possível instalar a atualização: a pasta do Tessaly "
                             "(/proc/tessaly-teste) não permite gravação. Peça a quem administra "
                             "este computador para atualizar ou baixe a versão nova pelo site."));
    // A zero request count proves the folder was checked before any download began.
    EXPECT_EQ(server.count("GET", "/pacote.zip"), 0);
    EXPECT_TRUE(launcher.events.isEmpty());
}

TEST_F(UpdateTest, AnInstallerThatCannotStartIsReportedAndTheProcessGoesOn) {
    ScriptedServer server;
    const QByteArray zip = makeZip({{QStringLiteral("tessaly"), fakeExecutable("new"), 0100755}});
    server.on("GET", "/pacote.zip", ScriptedServer::raw(200, zip.toStdString(), "application/zip"));
    // The size is given as 0 here, yet the download passes its checks, since the only failure
    // reported comes from the launcher.
    UpdateInfo info{QStringLiteral("9.0.0"),
                    server.baseUrl() + QStringLiteral("/pacote.zip"),
                    {},
                    sha256Hex(zip),
                    0};
    // With startFailure set, FakeLauncher records the start and returns this text without starting
    // anything.
    launcher.startFailure = QStringLiteral("sem permissão");
    const auto message = install(info);
    ASSERT_TRUE(message.has_value());
    EXPECT_EQ(*message, QStringLiteral("Não foi possível instalar a atualização: sem permissão"));
    // Only "start" is recorded, with no beforeExit or exit, so the process goes on.
    EXPECT_EQ(launcher.events, QStringList{QStringLiteral("start")});
    // The work folder is removed after a failed start as well.
    EXPECT_TRUE(leftovers().isEmpty());
}

} // namespace
} // namespace tessaly::test
