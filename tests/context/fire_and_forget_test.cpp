/*
 * Tests fireAndForget by handing it tasks that nobody awaits and catching Qt warnings through a
 * message handler installed for each test. A failing task must log exactly one warning that
 * carries the given label and the exception's text, whether it throws before its first suspension
 * or after a 1 ms sleep. A task that succeeds must still run to its end after the call has
 * returned, and log nothing.
 */
#include "core/net/errors.h"
#include "core/utils/fire_and_forget.h"

#include <QTest>

#include <qcoro/qcorotimer.h>

#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>

using namespace tessaly;
using namespace std::chrono_literals;

namespace {

// Warnings gathered by collect; the handler is process-wide, so the list is cleared by the fixture
// and again before each case.
QStringList warnings;

void collect(QtMsgType type, const QMessageLogContext &, const QString &text) {
    if (type == QtWarningMsg && text.startsWith(QStringLiteral("ERRO"))) warnings.append(text);
}

// A task that nobody awaits: it fails at once, after a wait, or finishes and says so.
QCoro::Task<int> background(bool suspendFirst, bool fail, bool *finished) {
    if (suspendFirst) {
        auto waiting = QCoro::sleepFor(1ms);
        co_await waiting;
    }
    if (fail) throw GeneralFailure(QStringLiteral("o disco encheu"));
    *finished = true;
    co_return 7;
}

class FireAndForget : public ::testing::Test {
protected:
    FireAndForget() {
        warnings.clear();
        m_previous = qInstallMessageHandler(collect);
    }
    // Puts back the handler that was active before, so later tests log as they did.
    ~FireAndForget() override { qInstallMessageHandler(m_previous); }

private:
    QtMessageHandler m_previous = nullptr;
};

TEST_F(FireAndForget, AFailureOfATaskNobodyAwaitsIsLoggedWithItsLabel) {
    for (const bool suspendFirst : {false, true}) {
        warnings.clear();
        bool finished = false;
        fireAndForget(background(suspendFirst, true, &finished), QStringLiteral("enviar o time"));
        // Waits up to 20 seconds, because with suspendFirst the failure only happens once the
        // sleep ends and the event loop runs again.
        ASSERT_TRUE(QTest::qWaitFor([] { return !warnings.isEmpty(); }, 20000)) << suspendFirst;
        EXPECT_EQ(warnings, QStringList{QStringLiteral("ERRO em enviar o time: o disco encheu")})
            << suspendFirst;
        EXPECT_FALSE(finished);
    }
}

TEST_F(FireAndForget, ATaskThatSucceedsRunsToItsEndAndLogsNothing) {
    bool finished = false;
    fireAndForget(background(true, false, &finished), QStringLiteral("enviar o time"));
    EXPECT_FALSE(finished) << "it is still waiting, owned by nobody but the helper";
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished; }, 20000));
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join(u'\n').toStdString();
}

} // namespace
