// Pure rules of the interface kit: errors as sentences, dialog widths, decode sizes, the
// translation table, navigation tables and the backdrop table.

#include "core/navigation/app_nav_dest.h"
#include "core/utils/friendly_error.h"
#include "l10n/app_localizations.h"
#include "presentation/kit/app_dialog_kit.h"
#include "presentation/kit/app_modal.h"
#include "presentation/kit/image_decode_cache.h"
#include "presentation/kit/local_file_image_io.h"
#include "presentation/kit/screen_background.h"

#include <QDateTime>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <stdexcept>

using namespace tessaly;

// Each case checks that wrapper prefixes such as "Exception:" and "Erro:" are peeled only from the
// start of the trimmed text, one after another, and that a message left empty, blank or null
// becomes the generic sentence. A prefix in the middle, or a word like "ExceptionX", is kept as it
// stands.
TEST(FriendlyError, StripsWrapperPrefixesAndNeverReturnsEmpty) {
    const QString generic = QStringLiteral("Não foi possível concluir a operação.");
    const struct {
        QString in;
        QString out;
    } cases[] = {
        {QStringLiteral("Exception: Erro: Senha"), QStringLiteral("Senha")},
        {QStringLiteral("  Exception:   Time não encontrado.  "),
         QStringLiteral("Time não encontrado.")},
        {QStringLiteral("StateError: Exception: x"),
         QStringLiteral("x")}, // a later pass takes the rest
        {QStringLiteral("ClientException: _Exception: Falha"), QStringLiteral("Falha")},
        {QStringLiteral("Exception: "), generic},
        {QStringLiteral("Erro:"), generic},
        {QStringLiteral("   "), generic},
        {QString(), generic},
        {QStringLiteral("Falha: Exception: no meio"), QStringLiteral("Falha: Exception: no meio")},
        {QStringLiteral("ExceptionX: y"), QStringLiteral("ExceptionX: y")},
    };
    // The input is streamed after the check so a failing case names its own text.
    for (const auto &c : cases) EXPECT_EQ(friendlyError(c.in), c.out) << c.in.toStdString();
    // The overload for a std::exception reads its what() text and cleans it the same way.
    EXPECT_EQ(friendlyError(std::runtime_error("Exception: Servidor fora do ar.")),
              QStringLiteral("Servidor fora do ar."));
}

// The cases fit one rule: 0.92 of the window, capped at the maximum, less 44 of insets, never
// below zero. For 1000 and a maximum of 520, 920 is capped to 520 and 476 remains; the modal form
// caps the outer width at 420, leaving 376.
TEST(DialogWidths, FollowTheWindowUpToTheirMaximum) {
    const struct {
        double window;
        double max;
        double modal; // appModalBodyWidth: at most 420
        double body;  // modalBodyWidth with `max`
    } cases[] = {
        {400, 440, 324, 324},  // 0.92 x 400 = 368, less the 44 of insets
        {40, 440, 0, 0},       // never negative
        {1000, 520, 376, 476}, // each with its own maximum
        {1280, 440, 376, 396}, {500, 430, 376, 386},
    };
    for (const auto &c : cases) {
        EXPECT_DOUBLE_EQ(appModalBodyWidth(c.window), c.modal) << c.window;
        EXPECT_DOUBLE_EQ(modalBodyWidth(c.window, c.max), c.body) << c.window;
    }
    // With no maximum given, 0.92 × 500 = 460 is capped to the default 440, and 440 less 44 gives
    // 396.
    EXPECT_DOUBLE_EQ(modalBodyWidth(500.0), 396); // the default maximum is 440
}

TEST(ImageExtent, LogicalSizeTimesPixelRatioWithinLimits) {
    const struct {
        double logical;
        double dpr;
        int extent;
    } cases[] = {{48, 1.25, 60},  {0, 1, 1},   {5000, 1, 4096}, {28, 2, 56},
                 {104, 1.5, 156}, {0.2, 1, 1}, {-5, 1, 1},      {3000, 2, 4096}};
    for (const auto &c : cases)
        EXPECT_EQ(imageCacheExtentForLogicalSize(c.logical, c.dpr), c.extent) << c.logical;
}

TEST(LocalImages, ExistenceAndDecodingAtTheShownSize) {
    // An empty path is neither an existing file nor a source of pictures.
    EXPECT_FALSE(localFileExists(QString()));
    EXPECT_FALSE(localFileImageProvider(QString()).has_value());
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Only a regular file counts; a folder that exists still reads as absent.
    EXPECT_FALSE(localFileExists(dir.path())); // a folder is no picture
    EXPECT_FALSE(localFileExists(dir.filePath(QStringLiteral("missing.png"))));

    const QString wide = dir.filePath(QStringLiteral("logo.png"));
    QImage source(400, 200, QImage::Format_RGB32);
    source.fill(Qt::red);
    ASSERT_TRUE(source.save(wide));
    ASSERT_TRUE(localFileExists(wide));
    const auto provider = localFileImageProvider(wide);
    ASSERT_TRUE(provider.has_value());
    // The requested extent bounds the longer side: 400 × 200 fitted to 60 gives 60 × 30.
    const QImage shown = provider->image(60);
    EXPECT_EQ(shown.size(), QSize(60, 30));                   // fitted, aspect kept
    EXPECT_EQ(provider->image(1000).size(), QSize(400, 200)); // never enlarged

    const QString broken = dir.filePath(QStringLiteral("broken.png"));
    QFile f(broken);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not a picture");
    f.close();
    // The file exists, so the failure to decode comes from its content, and it yields a null image
    // rather than an exception.
    EXPECT_TRUE(localFileExists(broken));
    EXPECT_TRUE(decodeImageFile(broken, 48).isNull());

    // A header that promises 20000 x 20000 pixels is refused before anything is allocated.
    const QString bomb = dir.filePath(QStringLiteral("bomb.ppm"));
    QFile b(bomb);
    ASSERT_TRUE(b.open(QIODevice::WriteOnly));
    // The header declares a binary pixmap of 20000 × 20000 with no pixel data behind it, so only
    // the declared size can cause the refusal.
    b.write("P6\n20000 20000\n255\n");
    b.close();
    EXPECT_TRUE(decodeImageFile(bomb, 48).isNull());
}

// A file name is text, not a format: "x%2.bmp" and "x48.bmp" of one size and time of change
// are two pictures, even at the extent 48.
TEST(ImageHelpers, FileNamesHoldingPercentSignsKeepTheirOwnPictures) {
    QTemporaryDir dir;
    // All three files get one modification time and, as 40 × 40 bitmaps of one format, one size on
    // disk, so only their names tell them apart.
    const QDateTime when = QDateTime::fromSecsSinceEpoch(1700000000);
    const struct {
        const char *name;
        Qt::GlobalColor color;
    } files[] = {{"x%2.bmp", Qt::red}, {"x48.bmp", Qt::blue}, {"%1%2%3.bmp", Qt::green}};
    for (const auto &f : files) {
        QImage image(40, 40, QImage::Format_RGB32);
        image.fill(f.color);
        const QString path = dir.filePath(QString::fromUtf8(f.name));
        ASSERT_TRUE(image.save(path, "BMP"));
        QFile file(path);
        // The file is opened because setting its time of change needs an open handle.
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(when, QFileDevice::FileModificationTime));
    }
    for (int round = 0; round < 2; ++round) { // decoded, then from the cache
        for (const auto &f : files) {
            // The extent 48 is chosen so that "%2" in the first name, read as a placeholder, would
            // produce the second name.
            const QImage shown = decodeImageFile(dir.filePath(QString::fromUtf8(f.name)), 48);
            ASSERT_FALSE(shown.isNull()) << f.name;
            // Each file has its own colour, so a picture served for the wrong name shows as a
            // wrong pixel, above all in the second round, when results come from the cache.
            EXPECT_EQ(shown.pixelColor(5, 5), QColor(f.color)) << f.name << " round " << round;
        }
    }
}

// Regional variants fall back to their language's table: es_AR reads "es", and pt_BR and pt_PT
// both read "pt", so they share one wording.
TEST(Translations, OneEntryInFiveLanguages) {
    const struct {
        const char *locale;
        const char *code;
        QString settings;
    } cases[] = {
        {"en", "en", QStringLiteral("Settings")},
        {"es_AR", "es", QStringLiteral("Configuración")},
        {"hi", "hi", QStringLiteral("सेटिंग्स")},
        {"pt_BR", "pt", QStringLiteral("Configurações")},
        {"pt_PT", "pt", QStringLiteral("Configurações")},
        {"zh_CN", "zh", QStringLiteral("设置")},
    };
    const AppLocalizationsDelegate delegate;
    for (const auto &c : cases) {
        const QLocale locale(QString::fromLatin1(c.locale));
        EXPECT_TRUE(delegate.isSupported(locale)) << c.locale;
        const auto table = delegate.load(locale);
        EXPECT_EQ(table->settings(), c.settings) << c.locale;
        EXPECT_EQ(table->localeName(), QString::fromLatin1(c.code));
    }
    // A language without a table is refused by isSupported, and lookupAppLocalizations throws
    // rather than falling back, naming the full locale in its message.
    EXPECT_FALSE(delegate.isSupported(QLocale(QStringLiteral("fr"))));
    // A delegate compared with itself asks for no reload.
    EXPECT_FALSE(delegate.shouldReload(delegate));
    try {
        lookupAppLocalizations(QLocale(QStringLiteral("fr_FR")));
        FAIL() << "French has no table";
    } catch (const std::invalid_argument &e) {
        EXPECT_NE(std::string(e.what()).find("unsupported locale \"fr_FR\""), std::string::npos)
            << e.what();
    }
}

// kAllAppNavDests must list the destinations in this order, each with this label and glyph code
// point.
TEST(Navigation, DestinationsInOrderWithLabelsAndGlyphs) {
    const struct {
        AppNavDest dest;
        QString label;
        char32_t glyph;
    } table[] = {
        {AppNavDest::home, QStringLiteral("Início"), 0xE9B2},
        {AppNavDest::teams, QStringLiteral("Times e elenco"), 0xF233},
        {AppNavDest::scout, QStringLiteral("Scout ao vivo"), 0xEA26},
        {AppNavDest::training, QStringLiteral("Treinos"), 0xEB43},
        {AppNavDest::standings, QStringLiteral("Classificação"), 0xF20C},
        {AppNavDest::reports, QStringLiteral("Relatórios"), 0xF092},
        {AppNavDest::settings, QStringLiteral("Configurações"), 0xE8B8},
    };
    // The sizes are compared first, and the assertion stops the test, so the index loop below
    // cannot read past either list.
    ASSERT_EQ(std::size(table), kAllAppNavDests.size());
    for (std::size_t i = 0; i < std::size(table); ++i) {
        EXPECT_EQ(kAllAppNavDests[i], table[i].dest);
        EXPECT_EQ(appNavLabel(table[i].dest), table[i].label);
        EXPECT_EQ(appNavIcon(table[i].dest), table[i].glyph);
    }
}

TEST(Backdrops, PhotoScrimAndPlacementByBrightness) {
    // A screen with no backdrop gives no photo, and the splash screen has none in light mode.
    EXPECT_FALSE(resolveBgPhoto(AppScreenBg::none, true).has_value());
    EXPECT_FALSE(resolveBgPhoto(AppScreenBg::splash, false).has_value());

    // In dark mode the standings screen reuses the scout strip picture, covers the screen with no
    // height factor, stays centred and gets no colour filter.
    const auto darkStandings = resolveBgPhoto(AppScreenBg::standings, true);
    ASSERT_TRUE(darkStandings);
    EXPECT_EQ(darkStandings->asset, QStringLiteral("assets/img/bg-scout-strip-dark.webp"));
    EXPECT_FALSE(darkStandings->heightFactor.has_value());
    EXPECT_EQ(darkStandings->alignment, QPointF(0, 0));
    EXPECT_FALSE(darkStandings->filter.has_value());
    EXPECT_EQ(darkStandings->scrim, (ScrimStops{0.44, 0.7, 0.87}));

    const auto lightStandings = resolveBgPhoto(AppScreenBg::standings, false);
    ASSERT_TRUE(lightStandings);
    EXPECT_EQ(lightStandings->asset, QStringLiteral("assets/img/bg-standings-strip-light.webp"));
    EXPECT_EQ(lightStandings->heightFactor, 1.28);
    EXPECT_EQ(lightStandings->alignment, QPointF(0, -0.24));
    ASSERT_TRUE(lightStandings->filter.has_value());
    // The same numbers come from ColorBoost{0.85, 1.45} below: the scale is 0.85 × 1.45 = 1.2325
    // and the offset is −127.5 × 0.45 = −57.375, so the contrast stretch pivots on 127.5.
    EXPECT_DOUBLE_EQ(lightStandings->filter->scale(), 1.2325);
    EXPECT_DOUBLE_EQ(lightStandings->filter->offset(), -57.375);
    EXPECT_EQ(lightStandings->scrim, (ScrimStops{0.3, 0.56, 0.76}));

    // Without its own light scrim a backdrop keeps the dark one.
    EXPECT_EQ(resolveBgPhoto(AppScreenBg::login, false)->scrim, (ScrimStops{0.66, 0.84, 0.94}));
    EXPECT_EQ(resolveBgPhoto(AppScreenBg::forgot, true)->asset,
              QStringLiteral("assets/img/bg-verify-dark.webp"));
    // In dark mode the register photo is 1.85 screen heights tall and aligned low; in light mode
    // it has no height factor and covers instead.
    EXPECT_EQ(resolveBgPhoto(AppScreenBg::register_, true)->heightFactor, 1.85);
    EXPECT_EQ(resolveBgPhoto(AppScreenBg::register_, true)->alignment, QPointF(0, 0.84));
    EXPECT_FALSE(resolveBgPhoto(AppScreenBg::register_, false)->heightFactor.has_value());
    const auto settings = resolveBgPhoto(AppScreenBg::settings, false);
    // Under the same rule these fit a brightness of 0.88 and a contrast of 1.4: 0.88 × 1.4 = 1.232
    // and 127.5 × 0.4 = 51.
    EXPECT_DOUBLE_EQ(settings->filter->scale(), 1.232);
    EXPECT_DOUBLE_EQ(settings->filter->offset(), -51);
}

// Without a height factor the picture is scaled by the larger box-to-picture ratio, so it covers
// the box, and the overflow is split by the alignment: left = (100 − 200) × (1 + x) / 2, which
// gives −50 for x = 0 and 0 for x = −1.
TEST(Backdrops, PhotoCoversOrKeepsItsHeightFactorAtItsAlignment) {
    // Covering: a 2:1 picture in a 100 x 100 box becomes 200 x 100, centred or pushed aside.
    EXPECT_EQ(photoRect(QSizeF(100, 100), QSizeF(200, 100), std::nullopt, QPointF(0, 0)),
              QRectF(-50, 0, 200, 100));
    EXPECT_EQ(photoRect(QSizeF(100, 100), QSizeF(200, 100), std::nullopt, QPointF(-1, 0)),
              QRectF(0, 0, 200, 100));
    // Here the picture is too tall: 100 × 100 in a 100 × 50 box overflows by 50, and y = 1 pushes
    // it all upward, so top is −50.
    EXPECT_EQ(photoRect(QSizeF(100, 50), QSizeF(100, 100), std::nullopt, QPointF(0, 1)),
              QRectF(0, -50, 100, 100));
    // Height factor: 1.28 x 100 high, aspect kept, 0.24 above the centre.
    const QRectF r = photoRect(QSizeF(300, 100), QSizeF(200, 100), 1.28, QPointF(0, -0.24));
    EXPECT_DOUBLE_EQ(r.height(), 128);
    EXPECT_DOUBLE_EQ(r.width(), 256);
    EXPECT_DOUBLE_EQ(r.left(), 22);
    EXPECT_DOUBLE_EQ(r.top(), -28 * 0.76 / 2);
}

TEST(Backdrops, ColourBoostStretchesAroundMiddleGrey) {
    QImage img(3, 1, QImage::Format_ARGB32_Premultiplied);
    img.setPixel(0, 0, qRgb(0, 127, 255));
    img.setPixel(1, 0, qRgb(100, 100, 100));
    img.setPixel(2, 0, qRgba(0, 0, 0, 0));
    applyColorBoost(img, ColorBoost{0.85, 1.45});
    // Red 0 would go below 0 and blue 255 above 255, so both are clamped; green 127 becomes about
    // 99.15 and is rounded to 99.
    EXPECT_EQ(img.pixel(0, 0), qRgb(0, std::lround(127 * 1.2325 - 57.375), 255));
    EXPECT_EQ(qRed(img.pixel(1, 0)), std::lround(100 * 1.2325 - 57.375));
    // A fully transparent pixel keeps alpha 0 after the boost.
    EXPECT_EQ(qAlpha(img.pixel(2, 0)), 0);
}
