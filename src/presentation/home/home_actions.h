#pragma once

#include "core/app_state/app_state.h"
#include "presentation/home/logic/home_rules.h"

#include <qcoro/qcorotask.h>

namespace tessaly {
class AppContext;
}

namespace tessaly::home {

// What the home views ask of the screen that holds them: the state they render and the
// flows their buttons start. The views see this and nothing else of the screen.
class HomeActions {
public:
    virtual AppContext &context() const = 0;
    virtual const AppState &state() const = 0;
    virtual void setView(HomeView view) = 0;
    virtual QCoro::Task<> openScout() = 0;
    virtual void openReports() = 0;
    virtual void openSettings() = 0;
    virtual QCoro::Task<> showCreateTeamDialog() = 0;
    virtual QCoro::Task<> handleTeamEdit(Team team) = 0;
    virtual QCoro::Task<> addPlayerToTeam(qint64 teamId) = 0;
    virtual QCoro::Task<> openPlayer(Player player) = 0;
    virtual QCoro::Task<> pickTeam() = 0;

protected:
    ~HomeActions() = default;
};

} // namespace tessaly::home
