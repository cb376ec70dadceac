#pragma once

#include <QString>

#include <array>
#include <optional>

namespace tessaly {

// The report statistics, in the order every list of them is shown; stored by name.
enum class StatKey {
    pts,
    band,
    fg2,
    fg3,
    ft,
    ast,
    oreb,
    dreb,
    tov,
    steal,
    block,
    fouls,
    foulsDrawn,
    intercept,
    recoveredBall,
    badPass,
    cutAllowed,
    defHelp,
    isoAtt,
    violation,
    forcedDecision,
    badRead,
    tsPercent,
    efgPercent,
};

inline constexpr int kStatKeyCount = 24;
const std::array<StatKey, kStatKeyCount> &allStatKeys();
QString statKeyName(StatKey k);
std::optional<StatKey> statKeyFromName(const QString &name);
QString statKeyDebugText(StatKey k);

struct StatDefinition {
    QString code;
    QString name;
    QString description;
    std::optional<QString> formula;
};

// One row per key, never missing.
const StatDefinition &statsGlossary(StatKey key);

} // namespace tessaly
