/*
 * Tests for the window kit's navigation. A request to navigate pops pushed pages back to the first
 * page and closes modals at once, but the home's listener only gets the destination once settle()
 * lets the frame end. A destination due while the home is covered is dropped. The shell bar's "Ir
 * para" menu marks its current destination and calls back only for other rows, and its layout
 * follows the window width. Each test acts on the fixture's window and home, then calls settle()
 * before checking.
 */
#include "kit/kit_fixture.h"

#include "core/theme/app_icons.h"
#include "presentation/kit/app_buttons.h"
#include "presentation/kit/app_modal.h"
#include "presentation/kit/app_nav.h"
#include "presentation/kit/app_shell_bar.h"

#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

using namespace tessaly;
using tessaly::test::KitFixture;

using Navigation = KitFixture;

namespace {

// Searches every descendant of the window and returns the first row whose accessible name equals
// the label, or null if none matches.
AppModalRow *rowLabelled(AppWindow &w, const QString &label) {
    for (AppModalRow *row : w.findChildren<AppModalRow *>())
        if (row->accessibleName() == label) return row;
    return nullptr;
}

// Matches the close action by its visible text "Fechar" and returns the first such button, or
// null.
AppTextButton *closeAction(AppWindow &w) {
    for (AppTextButton *b : w.findChildren<AppTextButton *>())
        if (b->text() == QStringLiteral("Fechar")) return b;
    return nullptr;
}

} // namespace

TEST_F(Navigation, RequestFromAPushedPagePopsToTheFirstAndHandsTheDestinationOver) {
    // The listener appends each destination it receives, so order and duplicates show up in the
    // comparisons below.
    QList<AppNavDest> acted;
    listenPendingNavDest(home, [&](AppNavDest d) { acted.append(d); });
    // Counts didPop signals, one per popped page; two are expected here.
    QSignalSpy pops(window->routeObserver(), &AppRouteObserver::didPop);
    auto *report = new QWidget();
    window->pushPage(report);
    auto *detail = new QWidget();
    // The button sits on the topmost page, so both the request and the modal start from a pushed
    // page.
    auto *button = new AppTextButton(QStringLiteral("Configurações"), detail);
    window->pushPage(detail);
    auto dialog =
        showAppModal<int>(button, [](const AppModal<int> &) { return new AppAlertDialog(); });
    // The count is the home plus the two pushed pages.
    ASSERT_EQ(window->pageCount(), 3);

    requestAppNav(button, AppNavDest::settings);
    // The pops and the modal close happen within the request itself; only the handover to the
    // listener waits for settle().
    EXPECT_EQ(window->pageCount(), 1);
    EXPECT_EQ(window->topPage(), home);
    EXPECT_EQ(pops.count(), 2);
    EXPECT_FALSE(window->hasOpenModal());
    EXPECT_FALSE(window->pendingNavDest()->value().has_value()); // reset at once by the home
    EXPECT_TRUE(acted.isEmpty());                                // acted on after the frame
    settle();
    EXPECT_EQ(acted, QList<AppNavDest>{AppNavDest::settings});
    // The modal was closed by the navigation, not by a choice, so its result carries no value.
    EXPECT_EQ(resultOf(std::move(dialog)), closedWithoutValue());

    // From the first page itself nothing is popped and the destination still arrives.
    requestAppNav(home, AppNavDest::teams);
    // From the home nothing is popped, and the second destination is appended after the first.
    settle();
    EXPECT_EQ(acted, (QList<AppNavDest>{AppNavDest::settings, AppNavDest::teams}));
}

TEST_F(Navigation, DestinationDueWhileTheHomeIsCoveredIsDropped) {
    QList<AppNavDest> acted;
    listenPendingNavDest(home, [&](AppNavDest d) { acted.append(d); });
    // The value is set directly and the home is covered before the frame ends, so the test expects
    // it to be dropped rather than held for later.
    window->pendingNavDest()->set(AppNavDest::reports);
    window->pushPage(new QWidget()); // something covers the home before the frame ends
    settle();
    EXPECT_TRUE(acted.isEmpty());
    window->pendingNavDest()->set(std::nullopt); // a change to none is no request
    // Uncovering the home after the value was cleared delivers nothing.
    window->popPage();
    settle();
    EXPECT_TRUE(acted.isEmpty());
}

TEST_F(Navigation, IrParaMarksTheCurrentDestinationAndNavigatesOnlyElsewhere) {
    QList<AppNavDest> navigated;
    auto *layout = new QVBoxLayout(home);
    auto *bar = new AppShellBar(QStringLiteral("Times e elenco"), AppNavDest::teams,
                                [&](AppNavDest d) { navigated.append(d); });
    layout->addWidget(bar);
    layout->addStretch(1);
    settle();

    QTest::mouseClick(bar->menuButton(), Qt::LeftButton);
    settle();
    ASSERT_TRUE(window->hasOpenModal());
    int rows = 0;
    for (AppModalRow *row : window->findChildren<AppModalRow *>()) {
        ++rows;
        EXPECT_EQ(row->isSelected(), row->accessibleName() == QStringLiteral("Times e elenco"));
        EXPECT_FALSE(row->hasEmphasis());
    }
    // The menu is expected to list seven rows.
    EXPECT_EQ(rows, 7);

    // Clicking the row for the current destination closes the menu without calling back.
    QTest::mouseClick(rowLabelled(*window, QStringLiteral("Times e elenco")),
                      Qt::LeftButton); // the current one
    settle();
    EXPECT_FALSE(window->hasOpenModal());
    EXPECT_TRUE(navigated.isEmpty());

    bar->openMenu();
    settle();
    // Closing through the "Fechar" action must not navigate.
    QTest::mouseClick(closeAction(*window), Qt::LeftButton);
    settle();
    bar->openMenu();
    settle();
    AppModalRoute *route = window->openModals().first();
    // A click at (3, 3) of the modal route closes it without navigating.
    QTest::mouseClick(route, Qt::LeftButton, {}, QPoint(3, 3));
    settle();
    EXPECT_TRUE(navigated.isEmpty());

    bar->openMenu();
    settle();
    QTest::mouseClick(rowLabelled(*window, QStringLiteral("Classificação")), Qt::LeftButton);
    settle();
    // Only a row for another destination reaches the callback, with that row's destination.
    EXPECT_EQ(navigated, QList<AppNavDest>{AppNavDest::standings});
}

TEST_F(Navigation, ShellBarFollowsTheWindowWidthAndKeepsTheMenuFirst) {
    bool back = false;
    auto *layout = new QVBoxLayout(home);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *withBack = new AppShellBar(
        QStringLiteral("Relatórios"), AppNavDest::reports, [](AppNavDest) {}, [&] { back = true; });
    auto *withoutBack =
        new AppShellBar(QStringLiteral("Início"), AppNavDest::home, [](AppNavDest) {});
    layout->addWidget(withBack);
    layout->addWidget(withoutBack);
    layout->addStretch(1);

    const struct {
        int width;
        bool wide;
        int inset;
        int height;
        int gap;
    } cases[] = {{900, true, 16, 40 + 22 + 1, 12},
                 {899, false, 12, 40 + 18 + 1, 9},
                 {1600, true, 16, 63, 12}};
    for (const auto &c : cases) {
        window->resize(c.width, 700);
        settle();
        SCOPED_TRACE(c.width);
        EXPECT_EQ(withBack->isWideLayout(), c.wide);
        EXPECT_EQ(withBack->height(), c.height);
        ASSERT_NE(withBack->backButton(), nullptr);
        // Content is capped at 1280 and centred. At a bar width of 1600, contentLeft is (1600 -
        // 1280) / 2 = 160, so the menu is at 176. At 900 it is 0, so the menu is at 16 and the
        // back arrow at 16 + 40 + 12 = 68.
        const int contentLeft = (withBack->width() - std::min(1280, withBack->width())) / 2;
        // The menu holds the same spot with or without a back arrow; the arrow sits beside it.
        EXPECT_EQ(withBack->menuButton()->mapTo(withBack, QPoint(0, 0)).x(), contentLeft + c.inset);
        EXPECT_EQ(withBack->backButton()->mapTo(withBack, QPoint(0, 0)).x(),
                  contentLeft + c.inset + 40 + c.gap);
        EXPECT_EQ(withoutBack->backButton(), nullptr);
        EXPECT_EQ(withoutBack->menuButton()->mapTo(withoutBack, QPoint(0, 0)).x(),
                  contentLeft + c.inset);
    }
    EXPECT_EQ(withBack->backButton()->toolTip(), QStringLiteral("Voltar"));
    EXPECT_EQ(withBack->menuButton()->toolTip(), QStringLiteral("Ir para"));
    EXPECT_EQ(withBack->menuButton()->accessibleName(), QStringLiteral("Ir para"));
    // A click on the back arrow runs the bar's back callback.
    QTest::mouseClick(withBack->backButton(), Qt::LeftButton);
    EXPECT_TRUE(back);
}

TEST_F(Navigation, BarButtonOutlineFollowsPointerAndKeyboardFocus) {
    auto *button = new AppBarIconButton(
        glyph::menu, 23, [] {}, QStringLiteral("Ir para"), home);
    button->move(300, 300);
    button->show();
    settle();
    EXPECT_FALSE(button->isHovered());
    test::sendPointerEnter(button);
    EXPECT_TRUE(button->isHovered());
    test::sendPointerLeave(button);
    EXPECT_FALSE(button->isHovered());
    button->setFocus(Qt::TabFocusReason);
    EXPECT_TRUE(button->isFocused());
    button->clearFocus();
    EXPECT_FALSE(button->isFocused());
    // Focus for a reason other than Tab does not count as keyboard focus, so no outline shows.
    button->setFocus(Qt::ActiveWindowFocusReason); // not the keyboard's doing
    EXPECT_FALSE(button->isFocused());
}
