/*
 * Checks that one AppContext points its state, auth and realtime services at the test server and
 * keeps its data under the test's temporary folder. It then checks that a field published and
 * saved to disk is read back by a second context reopened over the same folder.
 */
#include "core/app_state/app_state_notifier.h"
#include "core/auth/auth_service.h"
#include "support/run_task.h"
#include "support/server_process.h"
#include "support/test_context.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace tessaly;

TEST(AppContext, WiresStateAndServicesToOneServerAndOneDataFolder) {
    test::ServerProcess server;
    test::TestContext t(server.baseUrl());
    AppContext &ctx = *t.context;
    EXPECT_EQ(ctx.serverConfig().baseUrl(), server.baseUrl());
    EXPECT_TRUE(ctx.dataFolder().startsWith(t.dir.path()));
    EXPECT_EQ(ctx.state().services().auth, &ctx.auth());
    EXPECT_NE(ctx.state().services().realtime, nullptr);

    ctx.state().build();
    test::runTask(ctx.state().whenLoaded());
    AppState next = ctx.state().state();
    next.accountEmail = QStringLiteral("a@b.c");
    ctx.state().publish(next);
    // Flushes the pending save and drains it, so the data file exists before the check below.
    ctx.state().flushAndDrain();
    EXPECT_TRUE(QFile::exists(ctx.state().store().filePath()));

    // Restarting over the same folder reads the same data back.
    auto again = t.reopen();
    again->state().build();
    test::runTask(again->state().whenLoaded());
    EXPECT_EQ(again->state().state().accountEmail, QStringLiteral("a@b.c"));
}
