// Items that wrap to new runs: a run stands at the left, or in the middle of the width when
// the runs are centred, and the height counts every run.
#include "kit/kit_fixture.h"

#include "presentation/kit/wrap_layout.h"

#include <QWidget>

#include <gtest/gtest.h>

using namespace tessaly;
using tessaly::test::KitFixture;

using Wrap = KitFixture;

TEST_F(Wrap, RunsStandAtTheLeftOrInTheMiddleOfTheWidth) {
    // Three 60 px items, 8 apart, in 150 px: two on the first run (128 px), one on the second.
    const struct {
        bool centred;
        int firstRunLeft;
        int secondRunLeft;
    } cases[] = {{false, 0, 0}, {true, 11, 45}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.centred);
        QWidget box;
        auto *runs = new WrapLayout(&box, 8, 8);
        runs->setRunsCentred(c.centred);
        QList<QWidget *> items;
        for (int i = 0; i < 3; ++i) {
            items << new QWidget();
            items.last()->setFixedSize(60, 20);
            runs->addWidget(items.last());
        }
        EXPECT_EQ(runs->heightForWidth(150), 48);
        runs->setGeometry(QRect(0, 0, 150, 48));
        EXPECT_EQ(items[0]->geometry(), QRect(c.firstRunLeft, 0, 60, 20));
        EXPECT_EQ(items[1]->geometry(), QRect(c.firstRunLeft + 68, 0, 60, 20));
        EXPECT_EQ(items[2]->geometry(), QRect(c.secondRunLeft, 28, 60, 20));
    }
}
