/*
 * Base for settings-page tests. open builds the themed window through openThemed, pushes a
 * SettingsScreen over the first page and settles. After that, row finds a row by its title and tap
 * clicks it. open must run first, because row and tap both read screen.
 */
#pragma once

#include "presentation/kit/user_feedback.h"
#include "presentation/settings/settings_screen.h"
#include "presentation/settings/settings_widgets.h"
#include "support/run_task.h"
#include "support/window_test.h"

#include <QPointer>
#include <QTest>

namespace tessaly::test {

// The settings page pushed over a plain first page in a shown window, over a loaded state.
class SettingsFixture : public WindowTest {
protected:
    void open(const QString &serverUrl, QSize size = QSize(1000, 760),
              FolderWriteGate *writeGate = nullptr) {
        openThemed(serverUrl, size, writeGate);
        screen = new SettingsScreen(*ctx->context);
        window->pushPage(screen);
        settle();
    }

    settings::SettingsRow *row(const QString &title) {
        settings::SettingsRow *r = screen->rowTitled(title);
        // EXPECT_NE rather than ASSERT lets the test go on. tap then skips the click on a null row
        // but still settles.
        EXPECT_NE(r, nullptr) << title.toStdString();
        return r;
    }
    void tap(const QString &title) {
        if (auto *r = row(title)) r->click();
        settle();
    }

    // A QPointer, so it turns null once the page is popped and deleted, which lets a test check
    // the pop.
    QPointer<SettingsScreen> screen;
};

} // namespace tessaly::test
