#pragma once

#include <QString>

#include <optional>

namespace tessaly {

// Steps of a running synchronisation; only compared with each other.
enum class SyncPhase {
    idle,
    pendingSaves,
    syncingTeams,
    syncingPlayers,
    fetchingData,
    done,
    error
};

// "SyncPhase.<name>", the text form used in diagnostics.
QString syncPhaseDebugText(SyncPhase phase);

// The progress of a synchronisation as the screens show it.
struct SyncStatus {
    SyncPhase phase = SyncPhase::idle;
    double progress = 0.0;
    std::optional<QString> message;

    static const SyncStatus &idle();

    friend bool operator==(const SyncStatus &, const SyncStatus &) = default;
};

} // namespace tessaly
