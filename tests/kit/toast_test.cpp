/*
 * Tests transient toasts shown over an AppWindow page. The kind table fixes each kind's glyph and
 * colour and the default options. Showing a second toast removes the first, and the remaining
 * toast deletes itself once its duration has passed. Placement keeps a 14 px margin plus any
 * bottom inset, and long text wraps inside the window width. An action closes its toast before its
 * callback runs. A toast stays above dialogs opened after it, and clicks around its body still
 * reach the page.
 */
#include "kit/kit_fixture.h"

#include "core/theme/app_icons.h"
#include "presentation/kit/app_modal.h"
#include "presentation/kit/user_feedback.h"

#include <QPointer>
#include <QTest>

using namespace tessaly;
using tessaly::test::KitFixture;

using Toast = KitFixture;

namespace {
// Collects the window's direct AppToast children that are visible and not leaving, so a replaced
// toast still playing its exit is not counted as shown.
QList<AppToast *> shownToasts(AppWindow &w) {
    QList<AppToast *> shown;
    for (AppToast *t : w.findChildren<AppToast *>(Qt::FindDirectChildrenOnly))
        if (t->isVisible() && !t->isLeaving()) shown.append(t);
    return shown;
}
} // namespace

// appToastGlyph and appToastColor take only the kind, so no theme preset can change the values
// this table fixes.
TEST_F(Toast, KindsHaveFixedGlyphsAndColoursInEveryPreset) {
    const struct {
        AppToastKind kind;
        char32_t glyph;
        QColor colour;
    } table[] = {{AppToastKind::good, glyph::checkCircle, QColor(0x21, 0xD0, 0x7A)},
                 {AppToastKind::bad, glyph::error, QColor(0xFF, 0x4D, 0x5E)},
                 {AppToastKind::warn, glyph::info, QColor(0xFF, 0xB0, 0x20)}};
    for (const auto &row : table) {
        EXPECT_EQ(appToastGlyph(row.kind), row.glyph);
        EXPECT_EQ(appToastColor(row.kind), row.colour);
    }
    // Default options give the good kind and a 2600 ms duration, which the other tests rely on
    // when they pass no options.
    EXPECT_EQ(AppToastOptions{}.kind, AppToastKind::good);
    EXPECT_EQ(AppToastOptions{}.durationMs, 2600);
}

TEST_F(Toast, ANewToastReplacesTheShownOneAndLeavesAfterItsDuration) {
    // QPointer turns null once the toast object is deleted, so the later checks can see the first
    // toast disappear.
    QPointer<AppToast> first = showAppToast(home, QStringLiteral("Time salvo."));
    AppToastOptions options;
    options.kind = AppToastKind::bad;
    options.durationMs = 250;
    QPointer<AppToast> second = showAppToast(home, QStringLiteral("Falha ao salvar."), options);
    // Lets deferred deletion and layout run, so the replaced toast is gone before the pointer and
    // the visible list are checked.
    settle();
    EXPECT_TRUE(first.isNull());
    ASSERT_EQ(shownToasts(*window).size(), 1);
    EXPECT_EQ(shownToasts(*window).first()->message(), QStringLiteral("Falha ao salvar."));
    // currentAppToast reports the toast that replaced the first one, not the one being removed.
    EXPECT_EQ(currentAppToast(home), second.data());
    // Near the bottom, centred, narrower than the window.
    EXPECT_EQ(second->geometry().bottom() + 1, window->height() - 14);
    EXPECT_NEAR(second->geometry().center().x(), window->rect().center().x(), 1);
    // The 250 ms toast must delete itself unaided. The 20000 ms bound only limits how long the
    // test waits.
    EXPECT_TRUE(QTest::qWaitFor([&] { return second.isNull(); }, 20000));
    EXPECT_TRUE(shownToasts(*window).isEmpty());
}

TEST_F(Toast, BottomInsetKeepsRoomBelowAndLongMessagesWrapWithinTheWindow) {
    AppToastOptions options;
    options.bottomInset = 76;
    QPointer<AppToast> toast = showAppToast(home, QStringLiteral("Salvo."), options);
    // A 76 px inset plus the 14 px margin leaves 90 px between the toast's bottom edge and the
    // window's bottom edge.
    EXPECT_EQ(window->height() - (toast->geometry().bottom() + 1), 90);

    window->resize(360, 600);
    const QString longText =
        QStringLiteral("Servidor demorou para responder. Verifique a conexão e tente novamente.");
    toast = showAppToast(home, longText);
    settle();
    // A 360 px window minus 14 px on each side leaves at most 332 px for the toast, which forces
    // the long message to wrap.
    EXPECT_LE(toast->width(), 360 - 28);
    EXPECT_GE(toast->geometry().left(), 14);
    // More than 50 px of height is taken as proof that the text wrapped onto two or more lines.
    EXPECT_GT(toast->height(), 50); // two lines or more
}

TEST_F(Toast, ActionClosesTheToastBeforeRunningAndTimeoutStillApplies) {
    bool toastGoneWhenActionRan = false;
    int runs = 0;
    AppToastOptions options;
    options.durationMs = 8000;
    QPointer<AppToast> toast;
    // The callback reads toast by reference at click time. It records whether the toast was
    // already deleted or leaving, which proves the close comes before the action.
    options.action = AppToastAction{QStringLiteral("Desfazer"), [&] {
                                        ++runs;
                                        toastGoneWhenActionRan =
                                            toast.isNull() || toast->isLeaving();
                                    }};
    toast = showAppToast(home, QStringLiteral("Jogador removido."), options);
    ASSERT_FALSE(toast->actionRect().isEmpty());
    // Clicks the centre of the action's own rectangle. A click elsewhere on the toast would not
    // trigger the action.
    QTest::mouseClick(toast, Qt::LeftButton, {}, toast->actionRect().center());
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(toastGoneWhenActionRan);
    settle();
    EXPECT_TRUE(toast.isNull());

    // Unused, an action does not keep the toast past its duration.
    options.durationMs = 200;
    options.action = AppToastAction{QStringLiteral("Desfazer"), [&] { ++runs; }};
    toast = showAppToast(home, QStringLiteral("Outra."), options);
    // The toast still deletes itself after 200 ms, and runs staying at 1 shows the unclicked
    // action never ran.
    EXPECT_TRUE(QTest::qWaitFor([&] { return toast.isNull(); }, 20000));
    EXPECT_EQ(runs, 1);
}

TEST_F(Toast, StaysAboveDialogsAndLetsClicksAroundItThrough) {
    AppToastOptions options;
    // 60000 ms keeps the toast alive for the whole test, and hideToast removes it at the end.
    options.durationMs = 60000;
    QPointer<AppToast> toast = showAppToast(home, QStringLiteral("Salvo."), options);
    // The soft shadow around the toast takes no pointer input: the page below still does.
    const QPoint nearby(toast->geometry().left() - 20, toast->geometry().center().y());
    EXPECT_EQ(window->childAt(nearby), home);
    EXPECT_EQ(window->childAt(toast->geometry().center()), toast.data());

    // A dialog opened afterwards does not cover the toast.
    auto task = showAppModal<int>(home, [](const AppModal<int> &) { return new AppAlertDialog(); });
    EXPECT_EQ(window->childAt(toast->geometry().center()), toast.data());
    window->popToFirst();
    resultOf(std::move(task));
    toast->hideToast();
}
