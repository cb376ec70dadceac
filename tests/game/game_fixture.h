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
class GameScreenTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { server = new ServerProcess(); }
    static void TearDownTestSuite() {
        delete server;
        server = nullptr;
    }

    void SetUp() override {
        setAppAnimationsEnabled(false);
        ctx = std::make_unique<TestContext>(server->baseUrl());
        AppStateNotifier &n = notifier();
        n.build();
        runTask(n.whenLoaded());
        static int account = 0;
        email = QStringLiteral("jogo%1@exemplo.com").arg(++account);
        ASSERT_TRUE(runTask(ctx->context->auth().registerAccount(email, QStringLiteral("senha123")))
                        .success);
        ASSERT_TRUE(runTask(ctx->context->auth().verifyEmail(
                                email, server->lastCode(QStringLiteral("verification"), email)))
                        .success);
        n.onLoggedIn(email);
        window = std::make_unique<AppWindow>();
        window->resize(1280, 800);
        firstPage = new QWidget();
        window->setFirstPage(firstPage);
        window->show();
        settle();
    }
    void TearDown() override {
        window.reset();
        settle();
        ctx.reset();
    }

    AppStateNotifier &notifier() { return ctx->context->state(); }
    const AppState &state() { return notifier().state(); }

    static void settle() {
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QApplication::processEvents();
        }
    }

    QWidget *dialog(const QString &name) {
        QWidget *found = nullptr;
        (void)QTest::qWaitFor(
            [&] {
                const auto modals = window->openModals();
                for (auto it = modals.rbegin(); it != modals.rend(); ++it) {
                    if ((*it)->isClosing() || !(*it)->dialog()) continue;
                    if ((*it)->dialog()->objectName() == name) found = (*it)->dialog();
                    break;
                }
                return found != nullptr;
            },
            5000);
        return found;
    }
    bool noDialogOpen() {
        return QTest::qWaitFor(
            [&] {
                for (AppModalRoute *r : window->openModals())
                    if (!r->isClosing()) return false;
                return true;
            },
            10000);
    }
    template <typename T = QWidget>
    static T *child(QWidget *parent, const QString &name) {
        return parent ? parent->findChild<T *>(name) : nullptr;
    }
    static void tap(QWidget *w) {
        ASSERT_NE(w, nullptr);
        ASSERT_TRUE(w->isEnabled());
        QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(w->width() / 2, w->height() / 2));
        settle();
    }
    static void type(QLineEdit *edit, const QString &text) {
        ASSERT_NE(edit, nullptr);
        edit->setFocus();
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Backspace);
        for (const QChar ch : text) {
            if (ch.unicode() < 0x80)
                QTest::keyClick(edit, ch.toLatin1());
            else
                edit->insert(QString(ch)); // as input-method text, as a keyboard would send it
        }
        settle();
    }
    // Lets the next toastAfter() see only a toast that comes after this.
    void dropToast() {
        if (AppToast *t = currentAppToast(window.get())) t->hideToast();
        settle();
    }
    QString toastAfter() {
        QString message;
        (void)QTest::qWaitFor(
            [&] {
                AppToast *t = currentAppToast(window.get());
                if (t && !t->isLeaving()) message = t->message();
                return !message.isEmpty();
            },
            15000);
        return message;
    }

    qint64 addTeam(const QString &name, bool withPlayer = true) {
        const qint64 id = runTask(notifier().createTeam(name));
        if (withPlayer)
            runTask(notifier().createPlayer(7, QStringLiteral("Ana"), std::nullopt, id));
        return id;
    }

    static inline ServerProcess *server = nullptr;
    std::unique_ptr<TestContext> ctx;
    std::unique_ptr<AppWindow> window;
    QWidget *firstPage = nullptr;
    QString email;
};

} // namespace tessaly::test
