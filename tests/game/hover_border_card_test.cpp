/*
 * Checks that the hover card's outline level follows pointer enter, press, release and leave only
 * while the card can be tapped. It also checks that the tap callback fires once per full click.
 * One parameterised test runs every step for a tappable card and for a switched-off card, each row
 * giving the level expected after each step plus the tap count. The row name becomes the test
 * name.
 */
#include "presentation/game/new_game_widgets.h"
#include "support/window_helpers.h"

#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

using namespace tessaly;

namespace {

struct BorderCardStep {
    const char *name;
    bool tappable;
    // The outline's accent share after entering, pressing, releasing and leaving.
    double hovered, pressed, released, left;
    // The number of tap callbacks expected after one press and release.
    int taps;
};

class HoverBorderCardSteps : public ::testing::TestWithParam<BorderCardStep> {
protected:
    // Animations are off for each test so hover levels jump straight to their final values, which
    // the exact comparisons need.
    test::AnimationsOff animationsOff;
};

} // namespace

TEST_P(HoverBorderCardSteps, OutlineFollowsThePointerOnlyWhileTheCardCanBeTapped) {
    const BorderCardStep step = GetParam();
    auto host = std::make_unique<QWidget>();
    host->resize(300, 200);
    auto *card = new game::HoverBorderCard(16, host.get());
    card->setGeometry(20, 40, 200, 60);
    card->setTappable(step.tappable);
    int taps = 0;
    // The callback counts taps by reference into the local, which outlives the card's use in this
    // test.
    card->setOnTap([&] { ++taps; });
    host->show();

    EXPECT_EQ(card->hoverLevel(), 0);
    test::sendPointerEnter(card);
    EXPECT_EQ(card->hoverLevel(), step.hovered);
    QTest::mousePress(card, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(card->hoverLevel(), step.pressed);
    QTest::mouseRelease(card, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(card->hoverLevel(), step.released);
    EXPECT_EQ(taps, step.taps);
    test::sendPointerLeave(card);
    EXPECT_EQ(card->hoverLevel(), step.left);
    // Switching taps off under the pointer clears the outline at once.
    test::sendPointerEnter(card);
    card->setTappable(false);
    EXPECT_EQ(card->hoverLevel(), 0);
}

// The switched-off row expects level 0 at every step and no tap.
INSTANTIATE_TEST_SUITE_P(HoverBorderCard, HoverBorderCardSteps,
                         ::testing::Values(BorderCardStep{"tappable", true, 1, 1, 1, 0, 1},
                                           BorderCardStep{"switchedOff", false, 0, 0, 0, 0, 0}),
                         [](const auto &info) { return std::string(info.param.name); });
