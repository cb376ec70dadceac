#pragma once

#include "core/app_state/app_state.h"
#include "core/app_state/local_store.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace tessaly::settings {

// Whether a queued entry belongs to the account `email`: stamped with that e-mail, or not
// stamped with another one (an unstamped entry is the signed-in account's).
bool queueEntryBelongsTo(const Json &entry, const std::optional<QString> &email);

// The state without the queued games of the account `email`; other accounts' entries stay.
AppState withoutAccountQueues(const AppState &state, const std::optional<QString> &email);

// The logo and photo files the state refers to, each once.
QStringList accountPicturePaths(const AppState &state);

// Deletes those of `paths` that are files inside `imagesFolder` (links resolved); a path
// elsewhere, or naming a folder, is left alone, since the state is only a file on disk and
// must not be able to steer a deletion. Each removal asks the data folder's write gate
// (AppContext::writeGate). Returns how many files went. It touches the disk for every path:
// callers run it off the UI thread (AppStateNotifier::runFileWork).
int removePictureFiles(const QStringList &paths, const QString &imagesFolder,
                       const LocalStore::WriteGate &gate);

} // namespace tessaly::settings
