/*
 * Gives each SyncPhase its diagnostic name and provides one shared default status. A value outside
 * the listed enumerators keeps the name "idle".
 */
#include "core/app_state/sync_status.h"

namespace tessaly {

QString syncPhaseDebugText(SyncPhase phase) {
    const char *name = "idle";
    switch (phase) {
    case SyncPhase::idle:
        name = "idle";
        break;
    case SyncPhase::pendingSaves:
        name = "pendingSaves";
        break;
    case SyncPhase::syncingTeams:
        name = "syncingTeams";
        break;
    case SyncPhase::syncingPlayers:
        name = "syncingPlayers";
        break;
    case SyncPhase::fetchingData:
        name = "fetchingData";
        break;
    case SyncPhase::done:
        name = "done";
        break;
    case SyncPhase::error:
        name = "error";
        break;
    }
    return QStringLiteral("SyncPhase.") + QLatin1String(name);
}

const SyncStatus &SyncStatus::idle() {
    // A function-local static, built once on first use and returned by reference to every caller.
    static const SyncStatus status;
    return status;
}

} // namespace tessaly
