/*
 * Checks three things about the preference setters: they store what they receive, every call
 * publishes a state, and the values come back when a new notifier loads the same data folder after
 * the first one is destroyed.
 */
#include "ops_fixture.h"

using namespace tessaly;
using namespace tessaly::test;

namespace {

class PreferenceOps : public OpsTest {};

TEST_F(PreferenceOps, StoredAsGivenAndKeptAcrossARestart) {
    AppState s;
    s.localeCode = QStringLiteral("pt");
    start(s);

    notifier->setStatPreferences({QStringLiteral("pts"), QStringLiteral("nada")}, {});
    // The repeated tsPercent is stored once, keeping first-seen order.
    notifier->setReportTeamMetrics({StatKey::tsPercent, StatKey::pts, StatKey::tsPercent});
    notifier->setReportPlayerMetrics({});
    // A null locale leaves the stored code as it was, yet still counts toward the seven
    // publications.
    notifier->setLocaleCode(std::nullopt);
    EXPECT_EQ(state().localeCode, QStringLiteral("pt"));
    notifier->setLocaleCode(QStringLiteral("es"));
    notifier->setThemePreset(QStringLiteral("semTema"));
    notifier->setScoutHapticsEnabled(false);
    EXPECT_EQ(published, 7);

    const auto check = [](const AppState &a) {
        EXPECT_EQ(a.enabledPlayerStats,
                  (QStringList{QStringLiteral("pts"), QStringLiteral("nada")}));
        EXPECT_TRUE(a.enabledQuarterStats.isEmpty());
        EXPECT_EQ(a.enabledReportTeamMetrics,
                  (QStringList{QStringLiteral("tsPercent"), QStringLiteral("pts")}));
        EXPECT_TRUE(a.enabledReportPlayerMetrics.isEmpty());
        EXPECT_EQ(a.localeCode, QStringLiteral("es"));
        EXPECT_EQ(a.themePreset, QStringLiteral("semTema"));
        EXPECT_FALSE(a.scoutHapticsEnabled);
    };
    check(state());

    notifier.reset(); // writes the pending save
    // Reads the same temporary folder, which outlives the destroyed notifier.
    OpsNotifier restarted(store());
    restarted.build();
    runTask(restarted.whenLoaded());
    check(restarted.state());
}

} // namespace
