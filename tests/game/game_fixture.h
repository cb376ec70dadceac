/*
 * Gives game-screen tests a base that registers a fresh confirmed account on the test server and
 * marks it logged in. Before each test it also shows a 1280×800 window on a blank first page.
 * Tests then drive widgets through tap and type, which check the widget and let queued events
 * settle. They read toasts by calling dropToast first and toastAfter later, and build data with
 * addTeam, which waits for each notifier task.
 */
#pragma once

#include "core/app_context.h"
#include "core/app_state/app_state_notifier.h"
#include "core/auth/auth_service.h"
#include "presentation/kit/app_animations.h"
#include "presentation/kit/app_modal.h"
#include "presentation/kit/app_window.h"
#include "presentation/kit/user_feedback.h"
#include "support/run_task.h"
#include "support/server_process.h"
#include "support/test_context.h"
#include "support/window_helpers.h"
#include "support/window_test.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>

// Readable failures of text comparisons.
inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }

namespace tessaly::test {

// A signed-in account on a real server, a window with a first page, and helpers to drive
// dialogs and fields as a coach would.
class GameScreenTest : public ServerWindowTest {
protected:
    void SetUp() override {
        ctx = loadedContext(server->baseUrl());
        // The counter is shared by every test in the process, so each SetUp registers a distinct
        // address.
        static int account = 0;
        email = QStringLiteral("jogo%1@exemplo.com").arg(++account);
        const AuthResult registered = registerConfirmed(ctx->context->auth(), *server, email);
        // A failed registration stops the test here, printing the server's error text when there
        // is one.
        ASSERT_TRUE(registered.success) << registered.error.value_or(QString()).toStdString();
        notifier().onLoggedIn(email);
        firstPage = new QWidget();
        window = shownWindow(QSize(1280, 800), firstPage);
        settle();
    }

    static void tap(QWidget *w) {
        ASSERT_NE(w, nullptr);
        // A disabled widget fails the test instead of silently ignoring the click, and the click
        // lands at the widget's centre.
        ASSERT_TRUE(w->isEnabled());
        QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(w->width() / 2, w->height() / 2));
        settle();
    }
    static void type(QLineEdit *edit, const QString &text) {
        ASSERT_NE(edit, nullptr);
        edit->setFocus();
        typeLikeKeyboard(edit, text);
        settle();
    }
    // Lets the next toastAfter() see only a toast that comes after this.
    void dropToast() {
        if (AppToast *t = currentAppToast(window.get())) t->hideToast();
        settle();
    }
    // Waits up to 15 seconds for a toast and returns its text.
    QString toastAfter() { return waitForToast(*window, 15000); }

    // By default the team also gets player number 7, Ana, so it is not empty; pass false for a
    // team without players.
    qint64 addTeam(const QString &name, bool withPlayer = true) {
        const qint64 id = runTask(notifier().createTeam(name));
        if (withPlayer)
            runTask(notifier().createPlayer(7, QStringLiteral("Ana"), std::nullopt, id));
        return id;
    }

    QWidget *firstPage = nullptr;
    QString email;
};

} // namespace tessaly::test
