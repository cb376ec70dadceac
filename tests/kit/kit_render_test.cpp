// Renders the kit to PNG files so that its look can be checked by eye in every theme and at
// a wide and a narrow window. Writes only when TESSALY_KIT_RENDER_DIR names a folder.
// With TESSALY_KIT_SCREEN_DIR set (under a real or virtual X display) it also shows the
// gallery on screen and grabs the screen, which catches what the offscreen platform hides.

#include "kit/kit_gallery.h"

#include "presentation/kit/app_animations.h"
#include "presentation/kit/app_art.h"
#include "presentation/kit/app_nav.h"
#include "presentation/kit/app_style.h"
#include "presentation/kit/app_window.h"
#include "presentation/kit/screen_background.h"
#include "presentation/kit/user_feedback.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QTest>
#include <QToolTip>

#include <gtest/gtest.h>

using namespace tessaly;

namespace {

// One window size to render at; `tag` goes into every file name written for that size.
struct Size {
    int w;
    int h;
    const char *tag;
};
// A wide and a narrow window, so each theme yields two full sets of files, told apart by the tag
// in their names.
const Size kSizes[] = {{1280, 800, "1280x800"}, {800, 700, "800x700"}};

// An empty variable means "not set" and is returned as is, so the caller skips; otherwise the
// folder and any missing parents are made first. A folder that cannot be made shows up later as a
// failed save.
QString outDir(const char *var) {
    const QString dir = qEnvironmentVariable(var);
    if (!dir.isEmpty()) QDir().mkpath(dir);
    return dir;
}

// Delivers pending deferred deletions, then the other posted events, several times over. Events
// posted while earlier ones are handled, and widgets closed by `popToFirst`, are then done with
// before the next grab.
void settle() {
    for (int i = 0; i < 4; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
    }
}

// Looks the name up by the enum's integer value, so the table's order has to follow
// `AppScreenBg`'s order and hold an entry for each of its values. The names end up in backdrop
// file names and as labels on the contact sheet.
QString name(AppScreenBg bg) {
    static const char *names[] = {"login",     "register", "verify", "forgot",   "newGame",
                                  "home",      "teams",    "scout",  "training", "reports",
                                  "standings", "settings", "splash", "none"};
    return QString::fromLatin1(names[static_cast<int>(bg)]);
}

// Each test starts with animations off, so grabs show finished states rather than frames
// mid-transition. The earlier setting is put back afterwards, also after a test that turned them
// on.
class KitRender : public ::testing::Test {
protected:
    void SetUp() override {
        m_animations = appAnimationsEnabled();
        setAppAnimationsEnabled(false);
    }
    void TearDown() override { setAppAnimationsEnabled(m_animations); }

private:
    bool m_animations = false;
};

// For each theme and size it writes files under a stem such as `<dir>/<theme>-800x700`. The
// suffixes are gallery, modal, bottom sheet, navigation sheet, one per toast kind, one per
// backdrop and a backdrop contact sheet. After the loops come the empty-state art and the raw
// assets.
TEST_F(KitRender, WritesGalleryModalsToastsAndBackdrops) {
    const QString dir = outDir("TESSALY_KIT_RENDER_DIR");
    if (dir.isEmpty()) GTEST_SKIP() << "TESSALY_KIT_RENDER_DIR not set";
    const AppScreenBg allBgs[] = {
        AppScreenBg::login,   AppScreenBg::register_, AppScreenBg::verify,
        AppScreenBg::forgot,  AppScreenBg::newGame,   AppScreenBg::home,
        AppScreenBg::teams,   AppScreenBg::scout,     AppScreenBg::training,
        AppScreenBg::reports, AppScreenBg::standings, AppScreenBg::settings,
        AppScreenBg::splash,  AppScreenBg::none};
    for (AppThemePreset preset : kAllAppThemePresets) {
        const QString theme = appThemePresetName(preset);
        for (const Size &size : kSizes) {
            const QString stem =
                dir + QLatin1Char('/') + theme + QLatin1Char('-') + QLatin1String(size.tag);
            // A fresh window for each theme and size, so nothing opened in an earlier pass is
            // still on screen.
            AppWindow window;
            window.setThemePreset(preset);
            window.resize(size.w, size.h);
            window.setFirstPage(test::makeKitGalleryPage());
            window.show();
            settle();
            ASSERT_TRUE(window.grab().save(stem + QStringLiteral("-gallery.png")));

            test::openGalleryDialog(window.topPage());
            settle();
            ASSERT_TRUE(window.grab().save(stem + QStringLiteral("-modal.png")));
            // Closes the dialog before the next overlay opens, so each grab shows one overlay over
            // the gallery.
            window.popToFirst();
            settle();

            test::openGallerySheet(window.topPage());
            settle();
            ASSERT_TRUE(window.grab().save(stem + QStringLiteral("-bottomsheet.png")));
            window.popToFirst();
            settle();

            // The returned value is held in `sheet`, kept until the end of the iteration, while
            // the navigation sheet is grabbed.
            auto sheet = showAppNavSheet(window.topPage(), AppNavDest::teams);
            settle();
            ASSERT_TRUE(window.grab().save(stem + QStringLiteral("-navsheet.png")));
            window.popToFirst();
            settle();

            const struct {
                AppToastKind kind;
                const char *tag;
                QString message;
                bool action;
            } toasts[] = {
                {AppToastKind::good, "good", QStringLiteral("Time salvo."), false},
                {AppToastKind::bad, "bad",
                 QStringLiteral(
                     "Servidor demorou para responder. Verifique a conexão e tente novamente."),
                 false},
                {AppToastKind::warn, "warn",
                 QStringLiteral("Jogo salvo neste computador. Será enviado depois."), true},
            };
            for (const auto &t : toasts) {
                AppToastOptions options;
                options.kind = t.kind;
                // A minute on screen keeps the toast up through `settle` and the grab.
                options.durationMs = 60000;
                // The action does nothing; it is there only so the warn toast is drawn with its
                // button.
                if (t.action) options.action = AppToastAction{QStringLiteral("Desfazer"), [] {}};
                showAppToast(window.topPage(), t.message, options);
                settle();
                ASSERT_TRUE(window.grab().save(stem + QStringLiteral("-toast-") +
                                               QLatin1String(t.tag) + QStringLiteral(".png")));
            }
            if (AppToast *toast = currentAppToast(&window)) toast->hideToast();
            settle();

            // Every backdrop, one file each and a contact sheet of all of them.
            const int cols = 4;
            // Quarter-size cells in four columns: the 14 backdrops take rows 0 to 3, the last at
            // index 13 in row 3. At 1280x800 each cell is 320x200 and the sheet is 1280x800.
            const int thumbW = size.w / 4, thumbH = size.h / 4;
            QImage sheetImage(QSize(cols * thumbW, 4 * thumbH),
                              QImage::Format_ARGB32_Premultiplied);
            sheetImage.fill(Qt::black);
            QPainter sheetPainter(&sheetImage);
            int i = 0;
            // Each backdrop is painted offscreen in the theme set on the window just above. It is
            // saved at full size, scaled into its cell, column `i % 4` and row `i / 4`, and
            // labelled 6 px in from the cell's corner.
            for (AppScreenBg bg : allBgs) {
                QImage img(QSize(size.w, size.h), QImage::Format_ARGB32_Premultiplied);
                QPainter p(&img);
                paintScreenBackdrop(p, QRectF(0, 0, size.w, size.h), bg, currentAppTheme());
                // Painting is ended before the image is saved or drawn elsewhere.
                p.end();
                ASSERT_TRUE(
                    img.save(stem + QStringLiteral("-bg-") + name(bg) + QStringLiteral(".png")));
                sheetPainter.drawImage(
                    QRect((i % cols) * thumbW, (i / cols) * thumbH, thumbW, thumbH), img);
                sheetPainter.setPen(Qt::white);
                sheetPainter.drawText(
                    QRect((i % cols) * thumbW + 6, (i / cols) * thumbH + 4, thumbW, 20), name(bg));
                ++i;
            }
            sheetPainter.end();
            ASSERT_TRUE(sheetImage.save(stem + QStringLiteral("-backdrops.png")));
        }
    }
    // The empty-state art as screens show it (104 square), over a dark and a light page.
    {
        // Four 150 px cells per row: the top row on the dark theme's page colour, the bottom row
        // on the light one's. The 23 px offset is (150 - 104) / 2, centring each 104 px picture in
        // its cell.
        QImage sheet(QSize(4 * 150, 2 * 150), QImage::Format_ARGB32_Premultiplied);
        QPainter p(&sheet);
        p.fillRect(QRect(0, 0, 600, 150), tokensForPreset(AppThemePreset::darkBlue).bg);
        p.fillRect(QRect(0, 150, 600, 150), tokensForPreset(AppThemePreset::lightClean).bg);
        int i = 0;
        for (const char *art : {"teams", "roster", "games", "evo"}) {
            const QImage img =
                appAssetImage(QStringLiteral("assets/img/art-empty-%1.png").arg(QLatin1String(art)),
                              QSize(104, 104));
            p.drawImage(QPoint(23 + i * 150, 23), img);
            p.drawImage(QPoint(23 + i * 150, 173), img);
            ++i;
        }
        p.end();
        ASSERT_TRUE(sheet.save(dir + QStringLiteral("/empty-art.png")));
    }
    // The drawn pictures themselves, at their natural sizes, dark and light.
    for (const QString &file :
         {QStringLiteral("art-empty-teams.png"), QStringLiteral("art-empty-roster.png"),
          QStringLiteral("art-empty-games.png"), QStringLiteral("art-empty-evo.png"),
          QStringLiteral("tex-surface-dark.webp"), QStringLiteral("tex-surface-light.webp")}) {
        // No size is passed, so the picture comes at its own size. A null image fails the test
        // with the file's name.
        const QImage img = appAssetImage(QStringLiteral("assets/img/") + file);
        ASSERT_FALSE(img.isNull()) << file.toStdString();
        // The name up to its first dot keeps its stem, so "tex-surface-dark.webp" is written as
        // "asset-tex-surface-dark.png".
        ASSERT_TRUE(img.save(dir + QStringLiteral("/asset-") +
                             file.section(QLatin1Char('.'), 0, 0) + QStringLiteral(".png")));
    }
}

// Runs on a real or virtual display with animations on, for one dark and one light theme. Grabbing
// the whole screen rather than the window also takes in the tooltip and the combo list, which are
// windows of their own.
TEST_F(KitRender, ShowsGalleryOnARealDisplay) {
    const QString dir = outDir("TESSALY_KIT_SCREEN_DIR");
    if (dir.isEmpty()) GTEST_SKIP() << "TESSALY_KIT_SCREEN_DIR not set";
    setAppAnimationsEnabled(true);
    for (AppThemePreset preset : {AppThemePreset::darkBlue, AppThemePreset::lightWarm}) {
        AppWindow window;
        window.setThemePreset(preset);
        window.resize(1280, 800);
        // At the screen's origin the window's coordinates match the screen's. The tooltip's fixed
        // point (560, 300) then falls on the window, and so does the whole-screen grab.
        window.move(0, 0);
        window.setFirstPage(test::makeKitGalleryPage());
        window.show();
        // The grab waits until the window is really shown, then 400 ms more for animations to end.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        QTest::qWait(400);
        QScreen *screen = QGuiApplication::primaryScreen();
        ASSERT_TRUE(screen->grabWindow(0).save(dir + QStringLiteral("/screen-") +
                                               appThemePresetName(preset) +
                                               QStringLiteral("-gallery.png")));
        // Popups are windows of their own: a tooltip, then the list of a combo box.
        QToolTip::showText(QPoint(560, 300), QStringLiteral("Ir para"), &window);
        QTest::qWait(300);
        ASSERT_TRUE(screen->grabWindow(0).save(dir + QStringLiteral("/screen-") +
                                               appThemePresetName(preset) +
                                               QStringLiteral("-tooltip.png")));
        QToolTip::hideText();
        // Opens the first combo box found; without one, the popups file shows the window alone.
        if (auto *combo = window.findChild<QComboBox *>()) combo->showPopup();
        QTest::qWait(400);
        ASSERT_TRUE(screen->grabWindow(0).save(dir + QStringLiteral("/screen-") +
                                               appThemePresetName(preset) +
                                               QStringLiteral("-popups.png")));
        if (auto *combo = window.findChild<QComboBox *>()) combo->hidePopup();
        QToolTip::hideText();
        test::openGalleryDialog(window.topPage());
        AppToastOptions options;
        options.durationMs = 60000;
        options.kind = AppToastKind::warn;
        options.action = AppToastAction{QStringLiteral("Desfazer"), [] {}};
        showAppToast(&window, QStringLiteral("Jogo salvo neste computador."), options);
        // With animations on, 900 ms lets the dialog's entrance and the toast finish before the
        // grab.
        QTest::qWait(900);
        ASSERT_TRUE(screen->grabWindow(0).save(dir + QStringLiteral("/screen-") +
                                               appThemePresetName(preset) +
                                               QStringLiteral("-modal.png")));
        // Closes the dialog before the window is destroyed and the next theme starts.
        window.popToFirst();
        QTest::qWait(300);
    }
}

} // namespace
