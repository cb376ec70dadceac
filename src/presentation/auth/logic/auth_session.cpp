#include "presentation/auth/logic/auth_session.h"

#include "core/app_state/app_state_notifier.h"

namespace tessaly {

// Interim: the notifier's session operations are not on this branch yet; until they are,
// a sign-in only raises the logged-in flag and no synchronisation runs.
void markSignedIn(AppStateNotifier &state, const QString &email) {
    Q_UNUSED(email);
    state.publish(state.state().copyWith({.loggedIn = true}));
}

void startBackgroundSync(AppStateNotifier &state, bool showProgress) {
    Q_UNUSED(state);
    Q_UNUSED(showProgress);
}

} // namespace tessaly
