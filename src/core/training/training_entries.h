#pragma once

#include "domain/json.h"

#include <QString>

#include <optional>
#include <string>

// What the training file's entries say of themselves, shared by the file and the store's steps.
namespace tessaly::trainingentry {

// "pending" is true.
bool isPending(const Json &entry);
// Not known to be sent: "pending" is true, or cannot be read.
bool mayBeWaiting(const Json &entry);
// The server's reason when it refused the entry's session; such an entry is not sent again.
std::optional<QString> refusalOf(const Json &entry);
// The entry's "session" member, an empty object when it has none.
const Json &sessionOf(const Json &entry);
// A session id written as a number or a numeric text.
std::optional<qint64> sessionIdOf(const Json &entry);

// Why the entry cannot be sent as it is stored: its session, or one of its measures, does not
// read. Sending the rest would have the entry taken for sent and its unread part lost when it
// expires, so such an entry is never sent and never expires: it waits on disk with its reason.
std::optional<QString> unreadableReason(const Json &entry);
// Entries of the file that cannot be read and are not marked so yet.
bool holdsUnmarkedDamage(const Json &file);
void markUnreadableEntries(Json &file);

// Entries not known to be sent: waiting, refused by the server, or not readable. These are what
// a file that went, or came back older, must not lose.
bool holdsUnsentWork(const Json &entry);

// What names an entry across copies of the file: a readable entry's session id; for an entry
// that cannot be read, or has no id that reads, the whole entry without the mark this run puts
// on an entry it cannot read, so that the marked copy and the original are one entry.
std::string keyOf(const Json &entry);

// The file's "sessions" list, made an empty list when it is missing or of another kind.
Json &sessionsOf(Json &file);

} // namespace tessaly::trainingentry
