/*
 * Checks how an update package becomes files on disk. A table of entry names is run through
 * safeEntryPath, and whole archives are built in memory by makeZip and unpacked by extractPackage
 * from a QBuffer. Each extraction returns nullopt on success, or a failure message whose start is
 * compared. After every failure the test checks that the scanned folder holds no files, so a
 * refusal has to come before any write. payloadDirFor is checked against the unpacked tree to find
 * the folder that holds a named executable.
 */
#include "core/update/package_extractor.h"
#include "core/update/update_installer.h"
#include "update_fixture.h"

#include <QDirIterator>

namespace tessaly::test {
namespace {

using update::extractPackage;
using update::safeEntryPath;

// Each case pairs a raw entry name with the relative path expected, or with nullptr when the name
// must be refused. Backslashes become slashes, and "." segments and doubled or trailing slashes
// drop out. "a..b" stays because only a whole ".." segment climbs.
TEST(PackagePaths, EntryNamesStayInsideTheTarget) {
    struct Case {
        const char *name;
        const char *path; // nullptr: refused
    } cases[] = {
        {"tessaly", "tessaly"},
        {"Tessaly/lib/libx.so", "Tessaly/lib/libx.so"},
        {"Tessaly\\Tessaly.exe", "Tessaly/Tessaly.exe"},
        {"./a//b/./c", "a/b/c"},
        {"dir/", "dir"},
        {"relatório.txt", "relatório.txt"},
        {"a..b/..c", "a..b/..c"},
        {"../evil", nullptr},
        {"a/../../evil", nullptr},
        {"a/..", nullptr},
        {"..\\evil.exe", nullptr},
        {"/etc/passwd", nullptr},
        {"\\Windows\\evil.exe", nullptr},
        {"C:/Windows/evil.exe", nullptr},
        {"Tessaly.exe:stream", nullptr},
        {"linha\nquebrada", nullptr},
        {"", nullptr},
        {"./", nullptr},
    };
    for (const auto &c : cases) {
        // fromUtf8 keeps accented names such as "relatório.txt" intact, so names are compared as
        // Unicode text, not bytes.
        const auto path = safeEntryPath(QString::fromUtf8(c.name));
        if (c.path) {
            ASSERT_TRUE(path.has_value()) << c.name;
            EXPECT_EQ(*path, QString::fromUtf8(c.path)) << c.name;
        } else {
            // On an unexpected success the message shows the path that came back; value_or only
            // supplies an empty string for the normal refused case.
            EXPECT_FALSE(path.has_value())
                << c.name << " -> " << path.value_or(QString()).toStdString();
        }
    }
}

// Every file under root, relative, sorted.
QStringList filesUnder(const QString &root) {
    QStringList files;
    // Hidden and System are included so dot files and special items written by an extraction also
    // count. Only files are listed, so empty folders are ignored.
    QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) files.append(QDir(root).relativeFilePath(it.next()));
    // Sorting makes the comparison independent of the order the iterator walks the tree.
    files.sort();
    return files;
}

// extractPackage takes a device, so the bytes are wrapped in a read-only QBuffer. The buffer lives
// in this frame for the whole call.
std::optional<QString> extract(const QByteArray &zip, const QString &target) {
    QBuffer buffer;
    buffer.setData(zip);
    buffer.open(QIODevice::ReadOnly);
    return extractPackage(&buffer, target);
}

TEST(PackageExtraction, UnpacksFilesFoldersAndPermissions) {
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("x"));
    QDir().mkpath(target);
    // A 307200-byte file checks that a large entry arrives whole, not only the short text entries.
    const QByteArray big(300 * 1024, 'z');
    // In each mode the high octal digits give the type (0040 folder, 0100 regular file) and the
    // low three give permissions. The "./" folder entry is accepted here even though safeEntryPath
    // alone refuses that name.
    const QByteArray zip = makeZip({
        {QStringLiteral("./"), {}, 0040755},
        {QStringLiteral("Tessaly/"), {}, 0040755},
        {QStringLiteral("Tessaly/tessaly"), "#!/bin/sh\n", 0100755},
        {QStringLiteral("Tessaly/lib/libx.so"), big, 0100644},
        {QStringLiteral("Tessaly/relatório.txt"), "olá", 0100600},
    });
    ASSERT_EQ(extract(zip, target), std::nullopt);
    // Only files are listed, so this also shows that the folder entries, "./" included, produced
    // no stray files.
    EXPECT_EQ(filesUnder(target), (QStringList{QStringLiteral("Tessaly/lib/libx.so"),
                                               QStringLiteral("Tessaly/relatório.txt"),
                                               QStringLiteral("Tessaly/tessaly")}));
    EXPECT_EQ(readFile(target + QStringLiteral("/Tessaly/lib/libx.so")), big);
    EXPECT_EQ(readFile(target + QStringLiteral("/Tessaly/relatório.txt")), QByteArray("olá"));
    const QFileInfo exe(target + QStringLiteral("/Tessaly/tessaly"));
    // 0100755 grants execute to owner and others, and both bits must survive unpacking.
    EXPECT_TRUE(exe.permissions() & QFileDevice::ExeOwner);
    EXPECT_TRUE(exe.permissions() & QFileDevice::ExeOther);
    // 0100600 gives others no read, which shows the stored mode is applied.
    EXPECT_FALSE(QFileInfo(target + QStringLiteral("/Tessaly/relatório.txt")).permissions() &
                 QFileDevice::ReadOther);

    // From the target or from the "Tessaly" folder itself, payloadDirFor returns the folder that
    // holds "tessaly". A name absent from the tree gives nullopt.
    EXPECT_EQ(update::payloadDirFor(target, QStringLiteral("tessaly")),
              target + QStringLiteral("/Tessaly"));
    EXPECT_EQ(update::payloadDirFor(target + QStringLiteral("/Tessaly"), QStringLiteral("tessaly")),
              target + QStringLiteral("/Tessaly"));
    EXPECT_EQ(update::payloadDirFor(target, QStringLiteral("Tessaly.exe")), std::nullopt);
}

TEST(PackageExtraction, AWindowsArchiveWithBackslashesUnpacksAtItsRoot) {
    QTemporaryDir dir;
    // osCode 0 marks the archive as MS-DOS and mode 0 stores no Unix bits. The backslash
    // separators must still produce real subfolders.
    const QByteArray zip = makeZip({{QStringLiteral("Tessaly.exe"), "MZ", 0},
                                    {QStringLiteral("plugins\\platforms\\qwindows.dll"), "MZ", 0}},
                                   0 /* MS-DOS */);
    ASSERT_EQ(extract(zip, dir.path()), std::nullopt);
    EXPECT_EQ(filesUnder(dir.path()),
              (QStringList{QStringLiteral("Tessaly.exe"),
                           QStringLiteral("plugins/platforms/qwindows.dll")}));
    // Here the executable lies at the archive root, so the payload folder is the target itself.
    EXPECT_EQ(update::payloadDirFor(dir.path(), QStringLiteral("Tessaly.exe")), dir.path());
}

TEST(PackageExtraction, RefusesTheWholeArchiveForOneUnsafeEntry) {
    struct Case {
        const char *what;
        ZipEntry bad;
        const char *reasonStart;
    } cases[] = {
        {"parent folder",
         {QStringLiteral("../fora.txt"), "x"},
         "o pacote tem um caminho não permitido"},
        {"deep parent",
         {QStringLiteral("Tessaly/../../fora.txt"), "x"},
         "o pacote tem um caminho não permitido"},
        {"absolute",
         {QStringLiteral("/tmp/fora.txt"), "x"},
         "o pacote tem um caminho não permitido"},
        {"drive", {QStringLiteral("C:\\fora.txt"), "x"}, "o pacote tem um caminho não permitido"},
        {"symbolic link",
         {QStringLiteral("Tessaly/link"), "/etc", 0120777},
         "o pacote tem um atalho simbólico"},
        {"device",
         {QStringLiteral("Tessaly/dev"), "", 0020644},
         "o pacote tem um item que não é arquivo nem pasta"},
        {"encrypted",
         {QStringLiteral("Tessaly/secreto"), "x", 0100644, true},
         "o pacote tem um arquivo protegido por senha"},
    };
    for (const auto &c : cases) {
        QTemporaryDir dir;
        // The target sits two levels below the scanned folder. An escape like "../fora.txt" would
        // land in "a", and "Tessaly/../../fora.txt" would also land in "a", so either would show
        // up when dir.path() is listed.
        const QString target = dir.filePath(QStringLiteral("a/b"));
        QDir().mkpath(target);
        // The bad entry comes last: nothing before it may be written either.
        const QByteArray zip =
            makeZip({{QStringLiteral("Tessaly/tessaly"), "#!/bin/sh\n", 0100755}, c.bad});
        const auto failure = extract(zip, target);
        ASSERT_TRUE(failure.has_value()) << c.what;
        EXPECT_TRUE(failure->startsWith(QString::fromUtf8(c.reasonStart)))
            << c.what << ": " << failure->toStdString();
        EXPECT_TRUE(filesUnder(dir.path()).isEmpty())
            << c.what << ": " << filesUnder(dir.path()).join(u' ').toStdString();
    }
}

// A zip bomb, a package of countless entries, or two entries for one path (where the last copy
// would silently win) are refused before a byte is written.
TEST(PackageExtraction, RefusesOversizedAndAmbiguousArchivesBeforeWriting) {
    const QByteArray zeros(600 * 1024, '\0'); // compresses to about a kilobyte
    const ZipEntry exe{QStringLiteral("Tessaly/tessaly"), "#!/bin/sh\n", 0100755};
    const ZipEntry folder{QStringLiteral("Tessaly/"), {}, 0040755};
    struct Case {
        const char *what;
        QList<ZipEntry> entries;
        const char *reasonStart; // nullptr: unpacked
    } cases[] = {
        {"unpacks to more than the limit",
         {exe, {QStringLiteral("Tessaly/a.bin"), zeros}, {QStringLiteral("Tessaly/b.bin"), zeros}},
         "o pacote é grande demais"},
        {"within the size limit", {exe, {QStringLiteral("Tessaly/a.bin"), zeros}}, nullptr},
        {"more entries than the limit",
         {exe,
          {QStringLiteral("Tessaly/1"), "1"},
          {QStringLiteral("Tessaly/2"), "2"},
          {QStringLiteral("Tessaly/3"), "3"},
          {QStringLiteral("Tessaly/4"), "4"}},
         "o pacote tem itens demais"},
        {"the same file twice",
         {exe, {QStringLiteral("Tessaly/tessaly"), "#!/bin/sh\necho mal\n", 0100755}},
         "o pacote tem dois itens com o mesmo nome"},
        {"the same file under two spellings",
         {exe, {QStringLiteral("./Tessaly//tessaly"), "outro"}},
         "o pacote tem dois itens com o mesmo nome"},
        {"a file and a folder of one name",
         {{QStringLiteral("Tessaly"), "x"}, folder},
         "o pacote tem dois itens com o mesmo nome"},
        {"a folder named twice", {folder, folder, exe}, nullptr},
    };
    // The limits allow 1 MiB unpacked and 4 entries. Two 600 KiB files (1200 KiB) exceed the size
    // limit, while one plus the script fits. The script plus four numbered files makes 5 entries,
    // one over the limit. "./Tessaly//tessaly" normalises to "Tessaly/tessaly", and "Tessaly" as a
    // file and as a folder clash. A folder named twice is accepted because it is only 3 entries
    // and the copies agree.
    const update::ExtractLimits limits{1024 * 1024, 4};
    for (const auto &c : cases) {
        QTemporaryDir dir;
        QBuffer buffer;
        buffer.setData(makeZip(c.entries));
        buffer.open(QIODevice::ReadOnly);
        // The limits are passed explicitly here, unlike the extract helper, which uses the
        // defaults.
        const auto failure = extractPackage(&buffer, dir.path(), limits);
        if (!c.reasonStart) {
            EXPECT_EQ(failure, std::nullopt) << c.what;
            continue;
        }
        ASSERT_TRUE(failure.has_value()) << c.what;
        EXPECT_TRUE(failure->startsWith(QString::fromUtf8(c.reasonStart)))
            << c.what << ": " << failure->toStdString();
        // In this test the target is dir.path() itself, so any written file would be listed.
        EXPECT_TRUE(filesUnder(dir.path()).isEmpty()) << c.what;
    }
}

TEST(PackageExtraction, RefusesWhatIsNotAZip) {
    QTemporaryDir dir;
    // Plain text is not a zip, and the whole message is compared, not just its start.
    const auto failure = extract("isto não é um zip", dir.path());
    ASSERT_TRUE(failure.has_value());
    EXPECT_EQ(*failure, QStringLiteral("o pacote baixado não é um arquivo zip válido"));
}

} // namespace
} // namespace tessaly::test
