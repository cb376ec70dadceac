#pragma once

#include <QString>

namespace tessaly {

class AppStateNotifier;

// The two state operations the authentication flow starts after a sign-in, in one place.
void markSignedIn(AppStateNotifier &state, const QString &email);
void startBackgroundSync(AppStateNotifier &state, bool showProgress);

} // namespace tessaly
