/*
 * Tests the tappable base and the animateTo helper. InteractionProbe records a snapshot of hover,
 * press and keyboard focus each time the base calls interactionChanged(). The first test compares
 * the last snapshot after each pointer or focus action and counts taps. The second test drives a
 * long QVariantAnimation by hand. It checks that repeating the target leaves the animation
 * running, a new target restarts it from the current value, and with animations off the value
 * jumps to the target.
 */
#include "kit/kit_fixture.h"

#include "presentation/kit/app_animations.h"
#include "presentation/kit/app_buttons.h"

#include <QTest>
#include <QVariantAnimation>

#include <functional>
#include <optional>

using namespace tessaly;
using tessaly::test::KitFixture;

using Tappable = KitFixture;

namespace {

// A tappable that records what its subclasses see when the interaction changes.
class InteractionProbe final : public AppTappable {
public:
    // The fixed size keeps the test's clicks at (10, 10) inside the widget.
    explicit InteractionProbe(QWidget *parent) : AppTappable(parent) { setFixedSize(60, 40); }
    struct Seen {
        bool hovered;
        bool pressed;
        bool focused;
        friend bool operator==(const Seen &, const Seen &) = default;
    };
    // Holds one entry per interactionChanged() call, in order of the calls.
    QList<Seen> seen;

protected:
    void interactionChanged() override {
        seen.append({isHovered(), isPressedDown(), showsFocus()});
    }
    void paintEvent(QPaintEvent *) override {}
};

} // namespace

TEST_F(Tappable, HoverPressAndKeyboardFocusReachTheSubclassAsTheyChange) {
    auto *probe = new InteractionProbe(home);
    probe->show();
    settle();
    using Seen = InteractionProbe::Seen;
    int taps = 0;
    probe->setOnTap([&] { ++taps; });
    // What the subclass was last told after `act`; none when it was not told at all.
    const auto after = [&](const std::function<void()> &act) -> std::optional<Seen> {
        probe->seen.clear();
        act();
        if (probe->seen.isEmpty()) return std::nullopt;
        return probe->seen.last();
    };
    const auto press = [&](Qt::MouseButton b) { QTest::mousePress(probe, b, {}, QPoint(10, 10)); };
    const auto release = [&](Qt::MouseButton b) {
        QTest::mouseRelease(probe, b, {}, QPoint(10, 10));
    };

    EXPECT_EQ(after([&] { test::sendPointerEnter(probe); }), (Seen{true, false, false}));
    EXPECT_EQ(after([&] { press(Qt::LeftButton); }), (Seen{true, true, false}));
    EXPECT_EQ(after([&] { release(Qt::LeftButton); }), (Seen{true, false, false}));
    EXPECT_EQ(taps, 1);
    // A right press is no press of the tappable.
    EXPECT_EQ(after([&] { press(Qt::RightButton); }), (Seen{true, false, false}));
    // Releasing the right button leaves no press behind before the next step.
    release(Qt::RightButton);
    // Leaving with the button held ends the press as well as the hover.
    press(Qt::LeftButton);
    // The press held here never ends in a release inside the widget, so the tap count below stays
    // at 1.
    EXPECT_EQ(after([&] { test::sendPointerLeave(probe); }), (Seen{false, false, false}));
    EXPECT_EQ(after([&] { probe->setFocus(Qt::TabFocusReason); }), (Seen{false, false, true}));
    EXPECT_EQ(after([&] { probe->clearFocus(); }), (Seen{false, false, false}));
    EXPECT_EQ(taps, 1);
}

TEST_F(Tappable, AnimationAskedForItsOwnTargetCarriesOnAndANewTargetRestartsIt) {
    setAppAnimationsEnabled(true);
    QVariantAnimation anim;
    // At a minute long the animation cannot end on its own, and the test moves time only through
    // setCurrentTime.
    anim.setDuration(60000);
    double value = 0;
    QObject::connect(&anim, &QVariantAnimation::valueChanged, &anim,
                     [&](const QVariant &v) { value = v.toDouble(); });

    animateTo(&anim, 0, 1);
    ASSERT_EQ(anim.state(), QAbstractAnimation::Running);
    anim.setCurrentTime(30000);
    const double halfway = value;
    EXPECT_GT(halfway, 0);
    EXPECT_LT(halfway, 1);
    // The same end value from the current value leaves the animation as it was: time stays at
    // 30000 and the start value stays 0.
    animateTo(&anim, halfway, 1);
    EXPECT_EQ(anim.currentTime(), 30000);
    EXPECT_EQ(anim.startValue().toDouble(), 0);

    // A new end value restarts the animation from halfway, so its current time falls back below
    // 30000.
    animateTo(&anim, halfway, 0);
    EXPECT_EQ(anim.state(), QAbstractAnimation::Running);
    EXPECT_EQ(anim.startValue().toDouble(), halfway);
    EXPECT_EQ(anim.endValue().toDouble(), 0);
    EXPECT_LT(anim.currentTime(), 30000);

    // With animations off the value lands at once.
    setAppAnimationsEnabled(false);
    // With animations off, the animation is stopped and the value is written straight to 1.
    animateTo(&anim, value, 1);
    EXPECT_EQ(anim.state(), QAbstractAnimation::Stopped);
    EXPECT_EQ(value, 1);
}
