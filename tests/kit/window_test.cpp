/*
 * Tests the AppWindow shell and the kit widgets inside it. The page stack reports pushes and pops
 * through the route observer, and theme presets install tokens, palette and style and notify
 * widgets with a custom event. Locale and wide-layout queries read their values from the window
 * that holds the widget. Further tests cover bundled fonts, fade-up animation, backdrops composed
 * on a worker thread, filled-button painting and busy state, and text that stays plain and wraps.
 */
#include "kit/kit_fixture.h"

#include "core/navigation/app_nav_dest.h"
#include "core/theme/app_icons.h"
#include "presentation/kit/app_art.h"
#include "presentation/kit/app_buttons.h"
#include "presentation/kit/app_fade_up.h"
#include "presentation/kit/app_fonts.h"
#include "presentation/kit/app_modal.h"
#include "presentation/kit/app_style.h"
#include "presentation/kit/app_text.h"
#include "presentation/kit/app_theme_change.h"
#include "presentation/kit/screen_background.h"
#include "presentation/kit/user_feedback.h"

#include <QPainter>
#include <QPointer>
#include <QRawFont>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

using namespace tessaly;
using tessaly::test::KitFixture;

using Window = KitFixture;

TEST_F(Window, PagesStackAndTheRouteObserverReportsCoveringAndRevealing) {
    // Widgets inside the window find the window's own route observer and pending-destination
    // provider through the page they belong to.
    ASSERT_EQ(appRouteObserver(home), window->routeObserver());
    ASSERT_EQ(pendingNavDestProvider(home), window->pendingNavDest());
    // The spies record signal arguments, so the test can check which page was pushed and which
    // page it covers or reveals.
    QSignalSpy pushed(appRouteObserver(home), &AppRouteObserver::didPush);
    QSignalSpy popped(appRouteObserver(home), &AppRouteObserver::didPop);
    QPointer<QWidget> a = new QWidget();
    QPointer<QWidget> b = new QWidget();
    window->pushPage(a);
    window->pushPage(b);
    ASSERT_EQ(pushed.count(), 2);
    // For didPush, argument 0 is the new top page and argument 1 the page it now covers: b over a.
    EXPECT_EQ(pushed.at(1).at(0).value<QWidget *>(), b.data());
    EXPECT_EQ(pushed.at(1).at(1).value<QWidget *>(), a.data());
    EXPECT_TRUE(window->isOnTopPage(b));
    EXPECT_FALSE(window->isOnTopPage(home));
    // A page covered by others is hidden, not just stacked behind them.
    EXPECT_FALSE(home->isVisible());

    QPointer<QWidget> c = new QWidget();
    window->replaceTopPage(c); // b goes, c takes its place over a
    // Lets the deferred deletion of the replaced page run before its QPointer is checked.
    settle();
    EXPECT_TRUE(b.isNull());
    // The stack is home, a and c: replacing the top page keeps the count at three.
    EXPECT_EQ(window->pageCount(), 3);
    EXPECT_EQ(window->topPage(), c.data());

    EXPECT_TRUE(window->popPage());
    ASSERT_EQ(popped.count(), 1);
    // For didPop, argument 1 is the page revealed by the pop, here a.
    EXPECT_EQ(popped.at(0).at(1).value<QWidget *>(), a.data());
    window->popToFirst();
    // popToFirst deletes every page above home. The deletion is deferred, hence the settle before
    // checking.
    settle();
    EXPECT_TRUE(a.isNull());
    EXPECT_TRUE(c.isNull());
    EXPECT_EQ(window->topPage(), home);
    EXPECT_TRUE(home->isVisible());
    EXPECT_FALSE(window->popPage()); // the first page stays
    EXPECT_EQ(window->firstPage(), home);
}

TEST_F(Window, ThemePresetInstallsTokensPaletteAndTellsWidgets) {
    // A widget in the window hears of each change.
    class Listener final : public QWidget {
    public:
        int changes = 0;

    protected:
        bool event(QEvent *event) override {
            if (event->type() == appThemeChangeEvent()) ++changes;
            return QWidget::event(event);
        }
    };
    auto *listener = new Listener();
    listener->setParent(home);
    // Settling first and then zeroing the count discards any theme event sent while the widget
    // joined the page. Only later changes are counted.
    settle();
    listener->changes = 0;
    auto &changed = listener->changes;
    window->setThemePreset(AppThemePreset::lightWarm);
    // One preset change sends exactly one event to the widget.
    EXPECT_EQ(changed, 1);
    EXPECT_EQ(window->themePreset(), AppThemePreset::lightWarm);
    // The preset installs its tokens as the app-wide current tokens and sets the application
    // palette from them.
    EXPECT_EQ(AppTokensOf::tokens(), tokensForPreset(AppThemePreset::lightWarm));
    EXPECT_FALSE(AppTokensOf::theme().dark);
    EXPECT_EQ(QApplication::palette().color(QPalette::Window),
              tokensForPreset(AppThemePreset::lightWarm).bg);
    EXPECT_EQ(QApplication::palette().color(QPalette::WindowText),
              tokensForPreset(AppThemePreset::lightWarm).text);
    // The application style is replaced by an AppStyle.
    EXPECT_NE(qobject_cast<AppStyle *>(QApplication::style()), nullptr);
    window->setThemePreset(AppThemePreset::lightWarm); // unchanged: nothing to do
    EXPECT_EQ(changed, 1);
    window->setThemePreset(AppThemePreset::darkBlue);
    // A real change to another preset notifies again, so the count goes from 1 to 2.
    EXPECT_EQ(changed, 2);
}

TEST_F(Window, LocaleAndLayoutWidthAreReadFromTheWindow) {
    const struct {
        QString code;
        QString settings;
    } cases[] = {
        {QString(), QStringLiteral("Configurações")},
        {QStringLiteral("pt"), QStringLiteral("Configurações")},
        {QStringLiteral("zh"), QStringLiteral("设置")},
        {QStringLiteral("fr"), QStringLiteral("Settings")}}; // no table: the first supported
    for (const auto &c : cases) {
        // An empty code falls back to the same table as "pt", as does any code with no table, such
        // as "fr".
        window->setLocaleCode(c.code);
        // Localizations are found by walking from the widget to its window.
        ASSERT_NE(appLocalizationsOf(home), nullptr);
        EXPECT_EQ(appLocalizationsOf(home)->settings(), c.settings) << c.code.toStdString();
    }
    QWidget outside;
    // A widget that belongs to no AppWindow gets null, so callers must check for it.
    EXPECT_EQ(appLocalizationsOf(&outside), nullptr);
    // The wide layout starts at 900 px of width: 899 is narrow and 900 is wide.
    window->resize(899, 600);
    EXPECT_FALSE(isWideLayout(home));
    window->resize(900, 600);
    EXPECT_TRUE(isWideLayout(home));
}

TEST_F(Window, BundledFontsAreRegisteredWithEveryGlyphTheKitNames) {
    const AppFontFamilies &f = loadAppFonts();
    EXPECT_EQ(f.sans, QStringLiteral("Archivo"));
    EXPECT_EQ(f.narrow, QStringLiteral("Archivo Narrow"));
    EXPECT_EQ(f.icons, QStringLiteral("Material Symbols Rounded"));
    // Comparing addresses shows that loadAppFonts returns the same object each time instead of
    // loading the fonts again.
    EXPECT_EQ(&loadAppFonts(), &f);
    // Each weight must match both the family and the exact weight, so the bundled fonts must cover
    // 400 through 800 and not be synthesised.
    for (int weight : {400, 500, 600, 700, 800}) {
        const QFontInfo info(appSansFont(14, weight));
        EXPECT_EQ(info.family(), f.sans);
        EXPECT_EQ(info.weight(), weight);
    }
    const QRawFont icons = QRawFont::fromFont(appIconFont(24));
    QList<char32_t> glyphs = {glyph::close,
                              glyph::check,
                              glyph::arrowBack,
                              glyph::menu,
                              appToastGlyph(AppToastKind::good),
                              appToastGlyph(AppToastKind::bad),
                              appToastGlyph(AppToastKind::warn)};
    // Adds every navigation destination's icon, so a new destination whose glyph is missing from
    // the icon font fails here.
    for (AppNavDest d : kAllAppNavDests) glyphs.append(appNavIcon(d));
    for (char32_t g : glyphs)
        EXPECT_TRUE(icons.supportsCharacter(g)) << std::hex << static_cast<quint32>(g);
    // Title figures line up: every digit of the narrow family has one advance.
    const QFontMetricsF narrow(appFont(AppTextRole::titleLarge));
    for (QChar digit : QStringLiteral("0123456789"))
        EXPECT_DOUBLE_EQ(narrow.horizontalAdvance(digit),
                         narrow.horizontalAdvance(QLatin1Char('0')));
}

TEST_F(Window, FadeUpPlaysOnceWhenShownAndOnReplay) {
    // Animations are switched on globally because the first half of the test needs them to play.
    setAppAnimationsEnabled(true);
    auto *content = new QWidget();
    auto *fade = new AppFadeUp(content, 120, 10, home);
    QSignalSpy finished(fade, &AppFadeUp::finished);
    fade->resize(300, 200);
    fade->show();
    // Showing the widget starts the animation at once.
    EXPECT_TRUE(fade->isAnimating());
    EXPECT_LT(content->geometry().right(), 0); // the picture stands in for it
    // Waits for the finished signal, after which the real child is placed at the wrapper's full
    // size.
    ASSERT_TRUE(finished.wait(20000));
    EXPECT_FALSE(fade->isAnimating());
    EXPECT_EQ(content->geometry(), QRect(0, 0, 300, 200));
    fade->setChild(new QWidget()); // a new child does not restart it
    EXPECT_FALSE(fade->isAnimating());
    // replay restarts the animation explicitly, unlike setChild.
    fade->replay();
    EXPECT_TRUE(fade->isAnimating());
    ASSERT_TRUE(finished.wait(20000));

    // With animations switched off, showing the widget does not animate at all.
    setAppAnimationsEnabled(false);
    auto *still = new AppFadeUp(new QWidget(), 260, 10, home);
    still->show();
    EXPECT_FALSE(still->isAnimating());
}

TEST_F(Window, BackdropShowsAtOnceAndItsPhotographJoinsWhenReady) {
    QImage img(QSize(64, 40), QImage::Format_ARGB32_Premultiplied);
    QPainter p(&img);
    // Without a photograph everything is there at once.
    EXPECT_TRUE(
        paintScreenBackdrop(p, QRectF(0, 0, 64, 40), AppScreenBg::none, currentAppTheme(), false));
    EXPECT_TRUE(paintScreenBackdrop(p, QRectF(0, 0, 64, 40), AppScreenBg::splash, currentAppTheme(),
                                    false));
    // A photograph that is not drawn yet is prepared off the UI thread.
    const QString asset = resolveBgPhoto(AppScreenBg::training, true)->asset;
    // The image cache is shared by the whole process, so the false result is checked only when no
    // earlier test has already loaded this photograph.
    if (cachedAppAssetImage(asset).isNull()) {
        EXPECT_FALSE(paintScreenBackdrop(p, QRectF(0, 0, 64, 40), AppScreenBg::training,
                                         currentAppTheme(), false));
    }
    bool ready = false;
    QObject context;
    // The callback is tied to context and signals that the image is ready. Polling until then lets
    // the worker finish.
    prepareAppAssetImage(asset, {}, &context, [&] { ready = true; });
    EXPECT_TRUE(QTest::qWaitFor([&] { return ready; }, 20000));
    EXPECT_FALSE(cachedAppAssetImage(asset).isNull());
    // Once the photograph is cached, the same call draws everything and returns true.
    EXPECT_TRUE(paintScreenBackdrop(p, QRectF(0, 0, 64, 40), AppScreenBg::training,
                                    currentAppTheme(), false));
    p.end();
    // appAssetImage loads directly. A missing path yields a null image, not an error.
    EXPECT_EQ(appAssetImage(QStringLiteral("assets/img/tex-surface-dark.webp")).size(),
              QSize(360, 360));
    EXPECT_TRUE(appAssetImage(QStringLiteral("assets/img/no-such-picture.webp")).isNull());
}

// A new size is composed on a worker while the last picture stands in; an opaque bar over the
// top moves the photograph into the room below it.
TEST_F(Window, BackdropComposesOffTheUiThreadAndKeepsItsPhotoBelowAnOpaqueBar) {
    // Builds a column with a fixed 120 px bar at the top and stretch below it. The bar later
    // serves as the opaque top bar.
    auto *content = new QWidget();
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    auto *bar = new QWidget();
    bar->setFixedHeight(120);
    column->addWidget(bar);
    column->addStretch(1);
    auto *backdrop = new ScreenBackground(AppScreenBg::standings, content, home);
    backdrop->resize(600, 400);
    backdrop->show();
    // Calls update on each poll so paint events keep coming. The backdrop is expected to become
    // composed within 20000 ms.
    const auto composed = [&] {
        return QTest::qWaitFor(
            [&] {
                backdrop->update();
                return backdrop->isComposed();
            },
            20000);
    };
    ASSERT_TRUE(composed());
    const QImage plain = backdrop->grab().toImage();

    // Setting a top bar discards the composed picture at once, so a new composition is needed.
    backdrop->setTopBar(bar);
    EXPECT_FALSE(backdrop->isComposed());
    ASSERT_TRUE(composed());
    const QImage underBar = backdrop->grab().toImage();
    // The photograph moved down by the bar: the rows below it differ from the plain picture.
    int differing = 0;
    // The samples start at row 130, just below the 120 px bar, on a grid of 26 rows by 29 columns,
    // 754 points in all. More than 50 of them must differ.
    for (int y = 130; y < 390; y += 10)
        for (int x = 10; x < 590; x += 20) differing += plain.pixel(x, y) != underBar.pixel(x, y);
    EXPECT_GT(differing, 50);

    // Resizing also discards the composed picture.
    backdrop->resize(700, 400);
    EXPECT_FALSE(backdrop->isComposed());
    // Grabbing paints the previous picture stretched to the new 700×400 size, so nothing blank is
    // shown while the worker composes.
    const QImage standIn = backdrop->grab().toImage();
    EXPECT_EQ(standIn.size(), QSize(700, 400));
    // Painting did not compose it: the result arrives through the event loop.
    EXPECT_FALSE(backdrop->isComposed());
    EXPECT_TRUE(composed());
}

TEST_F(Window, FilledButtonIsAGradientWhenEnabledAndFlatWhenDisabled) {
    AppFilledButton enabled(QStringLiteral("Salvar"));
    AppFilledButton disabled(QStringLiteral("Salvar"));
    disabled.setEnabled(false);
    enabled.resize(200, 44);
    disabled.resize(200, 44);
    const QImage on = enabled.grab().toImage();
    const QImage off = disabled.grab().toImage();
    // Sample inside the rounded box, away from the label.
    EXPECT_NE(on.pixelColor(16, 8), on.pixelColor(184, 36));
    EXPECT_EQ(off.pixelColor(16, 8), off.pixelColor(184, 36));
    int clicks = 0;
    enabled.setOnTap([&] { ++clicks; });
    enabled.show();
    // This tap runs the callback once. The tap after setBusy must not run it.
    QTest::mouseClick(&enabled, Qt::LeftButton);
    enabled.setBusy(true, QStringLiteral("Salvando…"));
    QTest::mouseClick(&enabled, Qt::LeftButton); // busy buttons ignore taps
    EXPECT_EQ(clicks, 1);
}

TEST_F(Window, UserTextIsShownAsPlainTextAndWraps) {
    const QString userText = QStringLiteral("<b>Leões</b> & <i>Tigres</i> %1");
    AppText text(userText, AppTextRole::bodyMedium);
    // The string is kept verbatim, tags, ampersand and %1 included, for both display and
    // accessibility.
    EXPECT_EQ(text.text(), userText);
    EXPECT_EQ(text.accessibleName(), userText);
    // Tags, when not interpreted, take their own room on the line.
    const QFontMetricsF fm(appFont(AppTextRole::bodyMedium));
    // The width matching the raw string's advance within 3 px shows that the tags are drawn as
    // characters, not interpreted.
    EXPECT_NEAR(text.sizeHint().width(), fm.horizontalAdvance(userText), 3);
    const int oneLine = text.heightForWidth(1000);
    // At 60 px the text needs more than twice the height of one line.
    EXPECT_GT(text.heightForWidth(60), 2 * oneLine);
    // A line break in the text starts a new line, even in spans of different weights.
    AppText broken(QString(), AppTextRole::bodyMedium);
    // The first span ends in a newline and the second is set in weight 700. Together they must
    // still take exactly two lines.
    broken.setSpans({{QStringLiteral("Enviamos um código para\n"), std::nullopt, std::nullopt},
                     {QStringLiteral("tecnica@clube.test"), 700, std::nullopt}});
    EXPECT_NEAR(broken.heightForWidth(1000), 2 * oneLine, 1);
    EXPECT_NEAR(broken.sizeHint().height(), 2 * oneLine, 1);
    AppModalRow row(glyph::play, userText, std::nullopt, false, false, [] {});
    EXPECT_EQ(row.accessibleName(), userText);
    AppFieldLabel caption(QStringLiteral("nome do time"));
    // AppFieldLabel shows its caption in upper case.
    EXPECT_EQ(caption.text(), QStringLiteral("NOME DO TIME"));
}
