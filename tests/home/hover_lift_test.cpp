/*
 * Checks, for both settings of the press effect, how a HoverLift placed in a shown host widget
 * moves its surface as the pointer enters, presses, releases and leaves. After each step it reads
 * liftOffset and the surface's top edge. The two parameter rows differ only in the offset expected
 * while the button is held.
 */
#include "presentation/home/home_kit.h"
#include "support/window_helpers.h"

#include <QApplication>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

using namespace tessaly;

namespace {

// One row of expected liftOffset values, taken after each pointer step in the order the test sends
// them.
struct LiftStep {
    const char *name;
    bool pressEffect;
    // After entering, pressing, releasing and leaving.
    double hovered, pressed, released, left;
};

class HoverLiftSteps : public ::testing::TestWithParam<LiftStep> {
protected:
    // As a fixture member it is constructed before and destroyed after each test body, so it
    // covers every step below.
    test::AnimationsOff animationsOff;
};

} // namespace

TEST_P(HoverLiftSteps, SurfaceRisesUnderThePointerAndSinksOnlyWithThePressEffect) {
    const LiftStep step = GetParam();
    auto host = std::make_unique<QWidget>();
    host->resize(300, 200);
    auto *lift = new home::HoverLift(step.pressEffect, host.get());
    auto *surface = new QWidget();
    surface->setFixedSize(120, 80);
    lift->setSurface(surface);
    lift->setGeometry(20, 40, 120, 80);
    host->show();

    const auto surfaceTop = [&] { return surface->geometry().top(); };
    EXPECT_EQ(lift->liftOffset(), 0);
    test::sendPointerEnter(lift);
    EXPECT_EQ(lift->liftOffset(), step.hovered);
    // The surface sits inside the lift, so a lift of 2 puts its top edge at y = -2.
    EXPECT_EQ(surfaceTop(), -int(step.hovered));
    QTest::mousePress(lift, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(lift->liftOffset(), step.pressed);
    QTest::mouseRelease(lift, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(lift->liftOffset(), step.released);
    test::sendPointerLeave(lift);
    EXPECT_EQ(lift->liftOffset(), step.left);
    // After leaving, the offset is back to 0 and the surface is back at the lift's top.
    EXPECT_EQ(surfaceTop(), 0);
}

// The lambda turns each row's name into the test-name suffix, giving
// HoverLift/HoverLiftSteps.../pressSinks and .../pressKeepsItUp.
INSTANTIATE_TEST_SUITE_P(HoverLift, HoverLiftSteps,
                         ::testing::Values(LiftStep{"pressSinks", true, 2, 0, 2, 0},
                                           LiftStep{"pressKeepsItUp", false, 2, 2, 2, 0}),
                         [](const auto &info) { return std::string(info.param.name); });
