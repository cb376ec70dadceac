/*
 * Exercises four picture-store helpers. readPictureFile returns bytes or a refusal message, and
 * decodePictureBytes rejects headers that imply a huge decoded image. cropToPng clips crops to the
 * picture and caps their size, and saveImageBytesToDisk writes files under an images subfolder.
 * Local helpers build pictures in memory and write them into temporary folders so each case starts
 * from known bytes.
 */
#include "presentation/home/logic/picture_store.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tessaly::home;

namespace {

// Encodes into memory through a QBuffer so the test needs no file for the expected bytes.
QByteArray encoded(const QImage &image, const char *format) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

QImage solid(int w, int h, QColor colour) {
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(colour);
    return image;
}

// Returns the full path even when the bytes are empty, so empty.png exists with zero length.
QString writeFile(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes) {
    QFile f(dir.filePath(name));
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    return f.fileName();
}

} // namespace

TEST(PictureStore, FilesAreReadOnlyWhenTheyAreReasonablePictures) {
    QTemporaryDir dir;
    const QByteArray png = encoded(solid(20, 10, Qt::red), "PNG");
    struct Case {
        QString name;
        QByteArray bytes;
        bool accepted;
        // Expected message, or nullopt where the file is refused or accepted without one, as for
        // the empty file.
        std::optional<QString> refusal;
    };
    for (const Case &c : {
             Case{QStringLiteral("logo.png"), png, true, std::nullopt},
             Case{QStringLiteral("logo.jpg"), encoded(solid(20, 10, Qt::blue), "JPG"), true,
                  std::nullopt},
             Case{QStringLiteral("empty.png"), QByteArray(), false, std::nullopt},
             Case{QStringLiteral("notes.png"), QByteArray("just some text, not a picture"), false,
                  QString::fromUtf8(kNotAPictureMessage)},
             // A header that promises a picture but carries none.
             Case{QStringLiteral("cut.png"), png.left(30), false,
                  QString::fromUtf8(kNotAPictureMessage)},
         }) {
        SCOPED_TRACE(c.name.toStdString());
        const PictureFileRead read = readPictureFile(writeFile(dir, c.name, c.bytes));
        // A file counts as accepted exactly when its bytes come back non-empty.
        EXPECT_EQ(!read.bytes.isEmpty(), c.accepted);
        EXPECT_EQ(read.refusal, c.refusal);
    }
    // A missing file gives no bytes; its refusal is not checked here.
    EXPECT_TRUE(readPictureFile(dir.filePath(QStringLiteral("missing.png"))).bytes.isEmpty());

    // Over the size limit: refused before anything is decoded.
    QFile big(dir.filePath(QStringLiteral("big.png")));
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    big.write(png);
    // Growing the file pads it past the valid PNG data, so only the size can cause this refusal.
    ASSERT_TRUE(big.resize(kMaxPictureFileBytes + 1));
    big.close();
    const PictureFileRead read = readPictureFile(big.fileName());
    EXPECT_TRUE(read.bytes.isEmpty());
    EXPECT_EQ(read.refusal, QString::fromUtf8(kPictureTooLargeMessage));
}

TEST(PictureStore, DecodingRefusesPicturesThatWouldNeedTooMuchMemory) {
    // A tiny PNG whose header claims 40000 x 40000 pixels (6.4 GB decoded).
    QImage small = solid(1, 1, Qt::white);
    QByteArray bytes = encoded(small, "PNG");
    // Patch the IHDR width and height (big-endian at offsets 16 and 20); the CRC no longer
    // matches, which readers either reject or ignore: in both cases nothing large is made.
    auto put = [&bytes](int at, quint32 v) {
        // Writes v most significant byte first: 40000 is 0x00009C40, giving bytes 00 00 9C 40.
        // Offset 16 is after the 8-byte PNG signature, the 4-byte chunk length and the IHDR tag.
        // At 4 bytes per pixel, 40000 × 40000 × 4 is 6.4 billion bytes.
        for (int i = 0; i < 4; ++i) bytes[at + i] = char((v >> (24 - 8 * i)) & 0xff);
    };
    put(16, 40000);
    put(20, 40000);
    EXPECT_TRUE(decodePictureBytes(bytes).isNull());
    // A normal picture still decodes, so the refusal above is not a blanket failure.
    EXPECT_FALSE(decodePictureBytes(encoded(solid(30, 20, Qt::green), "PNG")).isNull());
}

TEST(PictureStore, CropsAreCutAtSourcePixelsAndCappedAtTheStoredLimit) {
    QImage picture = solid(400, 300, Qt::blue);
    for (int y = 100; y < 200; ++y)
        for (int x = 100; x < 200; ++x) picture.setPixelColor(x, y, Qt::red);
    // The crop matches the red square exactly, so pixel (50, 50) of the cut is source pixel (150,
    // 150).
    QImage cut = QImage::fromData(cropToPng(picture, QRectF(100, 100, 100, 100)), "PNG");
    ASSERT_FALSE(cut.isNull());
    EXPECT_EQ(cut.size(), QSize(100, 100));
    EXPECT_EQ(cut.pixelColor(50, 50), QColor(Qt::red));
    // A crop reaching past the picture keeps what lies inside it.
    EXPECT_EQ(QImage::fromData(cropToPng(picture, QRectF(350, 250, 100, 100)), "PNG").size(),
              QSize(50, 50));
    // A crop wholly outside the picture, or a null picture, gives empty bytes.
    EXPECT_TRUE(cropToPng(picture, QRectF(500, 500, 10, 10)).isEmpty());
    EXPECT_TRUE(cropToPng(QImage(), QRectF(0, 0, 10, 10)).isEmpty());
    const QImage large = solid(3000, 3000, Qt::yellow);
    // A 2000-pixel square is scaled down to the stored limit on both sides.
    EXPECT_EQ(QImage::fromData(cropToPng(large, QRectF(0, 0, 2000, 2000)), "PNG").size(),
              QSize(kMaxStoredPictureSide, kMaxStoredPictureSide));
}

TEST(PictureStore, SavesUnderTheImagesFolderWithForwardSlashes) {
    QTemporaryDir dir;
    const QString support = dir.path() + QStringLiteral("/deep/support");
    const QByteArray first("first"), second("second");
    const auto a = saveImageBytesToDisk(first, QStringLiteral("team_1_10.png"), support, {});
    ASSERT_TRUE(a);
    // The support folder did not exist beforehand; the save creates it together with its images
    // subfolder.
    EXPECT_EQ(*a, support + QStringLiteral("/images/team_1_10.png"));
    const auto b = saveImageBytesToDisk(second, QStringLiteral("team_1_11.png"), support, {});
    ASSERT_TRUE(b);
    // Two saves in different milliseconds give two files; the first stays.
    QFile fa(*a), fb(*b);
    ASSERT_TRUE(fa.open(QIODevice::ReadOnly) && fb.open(QIODevice::ReadOnly));
    EXPECT_EQ(fa.readAll(), first);
    EXPECT_EQ(fb.readAll(), second);
    // The same name again replaces the file whole.
    ASSERT_TRUE(saveImageBytesToDisk(second, QStringLiteral("team_1_10.png"), support, {}));
    fa.close();
    ASSERT_TRUE(fa.open(QIODevice::ReadOnly));
    EXPECT_EQ(fa.readAll(), second);

    // An empty support folder or a name climbing out with ../ is refused.
    EXPECT_FALSE(saveImageBytesToDisk(first, QStringLiteral("x.png"), QString(), {}));
    EXPECT_FALSE(saveImageBytesToDisk(first, QStringLiteral("../x.png"), support, {}));
    // A file where the folder should be: the save fails and says so.
    const QString blocked = dir.path() + QStringLiteral("/blocked");
    // A plain file named blocked stands in the way, so no images folder can be made beneath it.
    QFile(blocked).open(QIODevice::WriteOnly);
    EXPECT_FALSE(saveImageBytesToDisk(first, QStringLiteral("x.png"), blocked, {}));
}
