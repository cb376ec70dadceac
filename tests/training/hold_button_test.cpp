// The hit counter and the step buttons of the entry rows: tap, right click and hold, driven
// with real mouse events on the offscreen platform.
#include "presentation/training/training_widgets.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace tessaly {
namespace {

using training::HoldButton;
using training::StepButton;
using training::TapPad;

// One scenario: a factory for a fresh widget, the mouse button, whether to wait for the long press
// before releasing, whether the release lands outside, and the expected counts of tapped,
// secondaryTapped and longPressed.
struct HoldCase {
    const char *what;
    std::function<std::unique_ptr<HoldButton>()> make;
    Qt::MouseButton button;
    bool hold;
    bool releaseOutside;
    int tapped;
    int secondary;
    int longPressed;
};

// The pad is sized to its hint so that the center of its rect lies on the widget.
std::unique_ptr<HoldButton> holdCasePad() {
    auto pad = std::make_unique<TapPad>(QStringLiteral("ana"));
    pad->resize(pad->sizeHint());
    return pad;
}

// With the disabled look on, the cases below expect a tap to emit nothing.
std::unique_ptr<HoldButton> holdCaseStep(bool disabledLook) {
    auto step = std::make_unique<StepButton>(U'-', QStringLiteral("Menos um"));
    step->setDisabledLook(disabledLook);
    return step;
}

TEST(TrainingHoldButtons, TapsRightClicksAndHoldsAreToldApart) {
    const auto pad = [] { return holdCasePad(); };
    const auto step = [] { return holdCaseStep(false); };
    const auto deafStep = [] { return holdCaseStep(true); };
    const HoldCase cases[] = {
        {"pad: a tap adds", pad, Qt::LeftButton, false, false, 1, 0, 0},
        {"pad: a right click takes", pad, Qt::RightButton, false, false, 0, 1, 0},
        {"pad: a hold opens typing and is no tap", pad, Qt::LeftButton, true, false, 0, 0, 1},
        {"pad: a release away from the pad is nothing", pad, Qt::LeftButton, false, true, 0, 0, 0},
        {"step: a tap steps", step, Qt::LeftButton, false, false, 1, 0, 0},
        {"step: a hold clears and is no tap", step, Qt::LeftButton, true, false, 0, 0, 1},
        {"step: a right hold clears too", step, Qt::RightButton, true, false, 0, 0, 1},
        {"step: a right click is nothing", step, Qt::RightButton, false, false, 0, 0, 0},
        {"step: a release away from it is nothing", step, Qt::LeftButton, false, true, 0, 0, 0},
        {"step: dimmed, a tap is nothing", deafStep, Qt::LeftButton, false, false, 0, 0, 0},
    };
    for (const HoldCase &c : cases) {
        SCOPED_TRACE(c.what);
        // A new widget per case keeps press state and signal counts from carrying over.
        std::unique_ptr<HoldButton> w = c.make();
        QSignalSpy tapped(w.get(), &HoldButton::tapped);
        QSignalSpy longPressed(w.get(), &HoldButton::longPressed);
        std::unique_ptr<QSignalSpy> secondary;
        // Only TapPad has secondaryTapped; step buttons count as zero there.
        if (auto *p = qobject_cast<TapPad *>(w.get()))
            secondary = std::make_unique<QSignalSpy>(p, &TapPad::secondaryTapped);
        const QPoint inside = w->rect().center();
        QTest::mousePress(w.get(), c.button, {}, inside);
        if (c.hold) {
            // Waits up to 20 seconds for the long press to fire before releasing. After a hold,
            // the release must not also count as a tap.
            ASSERT_TRUE(QTest::qWaitFor([&] { return longPressed.count() == 1; }, 20000));
        }
        // A point 20 pixels past the bottom-right corner, so the release falls outside the widget.
        const QPoint at = c.releaseOutside ? QPoint(w->width() + 20, w->height() + 20) : inside;
        QTest::mouseRelease(w.get(), c.button, {}, at);
        EXPECT_EQ(tapped.count(), c.tapped);
        EXPECT_EQ(secondary ? secondary->count() : 0, c.secondary);
        EXPECT_EQ(longPressed.count(), c.longPressed);
    }
}

} // namespace
} // namespace tessaly
