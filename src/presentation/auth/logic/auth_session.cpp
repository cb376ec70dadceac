/*
 * Thin wrappers that forward a sign-in's e-mail and a background-sync request to the
 * AppStateNotifier passed in.
 */
#include "presentation/auth/logic/auth_session.h"

#include "core/app_state/app_state_notifier.h"

namespace tessaly {

void markSignedIn(AppStateNotifier &state, const QString &email) { state.onLoggedIn(email); }

void startBackgroundSync(AppStateNotifier &state, bool showProgress) {
    state.syncInBackground(showProgress);
}

} // namespace tessaly
