/*
 * Reads what one stored training entry says of itself: its pending, rejected and unreadable marks,
 * its session id and the key that names it. unreadableReason decodes the session and every
 * measure. holdsUnmarkedDamage and markUnreadableEntries apply it over a file's sessions list, and
 * keyOf uses it to decide whether an id may name an entry.
 */
#include "core/training/training_entries.h"

#include "core/training/training_records.h"

#include <algorithm>
#include <exception>

namespace tessaly::trainingentry {
namespace {

// Why a record of an entry does not read, or none.
template <typename Record>
std::optional<QString> whyRecordUnreadable(const Json &raw, const QString &what) {
    // Readable means an object that decodes without throwing and passes isValid; a thrown message
    // is appended to the reason.
    if (!raw.is_object()) return what + QStringLiteral(": não é um objeto");
    try {
        if (!Record::fromJson(raw).isValid())
            return what + QStringLiteral(": valores fora dos limites");
        return std::nullopt;
    } catch (const std::exception &e) {
        return what + QStringLiteral(": ") + QString::fromUtf8(e.what());
    }
}

} // namespace

bool isPending(const Json &entry) {
    const auto it = entry.find("pending");
    return it != entry.end() && it->is_boolean() && it->get<bool>();
}

// Unlike isPending, a "pending" that is not a boolean, such as "yes", also counts, so a damaged
// mark is treated as not sent.
bool mayBeWaiting(const Json &entry) {
    const auto it = entry.find("pending");
    return it != entry.end() && (!it->is_boolean() || it->get<bool>());
}

std::optional<QString> refusalOf(const Json &entry) {
    const auto it = entry.find("rejected");
    if (it == entry.end() || !it->is_string()) return std::nullopt;
    return fromStd(it->get<std::string>());
}

const Json &sessionOf(const Json &entry) {
    static const Json empty = Json::object();
    const auto it = entry.find("session");
    return it == entry.end() ? empty : *it;
}

// A number goes through trainingIdFromJson, and any exception it throws yields none; a text is
// trimmed and parsed, so " 42 " gives 42 and "4x" none.
std::optional<qint64> sessionIdOf(const Json &entry) {
    const Json &session = sessionOf(entry);
    if (!session.is_object() || !session.contains("id")) return std::nullopt;
    const Json &id = session["id"];
    try {
        if (id.is_number()) return trainingIdFromJson(id);
        if (id.is_string()) {
            bool ok = false;
            const qint64 v = fromStd(id.get<std::string>()).trimmed().toLongLong(&ok);
            if (ok) return v;
        }
    } catch (const std::exception &) {}
    return std::nullopt;
}

// The first reason found wins: an existing mark (a non-text one reads as "ilegível"), then a
// non-boolean pending, then the session, then each measure in order. No "measures" member counts
// as readable.
std::optional<QString> unreadableReason(const Json &entry) {
    if (const auto it = entry.find("unreadable"); it != entry.end())
        return it->is_string() ? fromStd(it->get<std::string>()) : QStringLiteral("ilegível");
    if (const auto it = entry.find("pending"); it != entry.end() && !it->is_boolean())
        return QStringLiteral("marca de envio ilegível");
    if (auto why = whyRecordUnreadable<TrainingSession>(sessionOf(entry), QStringLiteral("sessão")))
        return why;
    const auto measures = entry.find("measures");
    if (measures == entry.end()) return std::nullopt;
    if (!measures->is_array()) return QStringLiteral("medidas: não é uma lista");
    for (const Json &m : *measures)
        if (auto why = whyRecordUnreadable<TrainingMeasure>(m, QStringLiteral("medida")))
            return why;
    return std::nullopt;
}

// An element that is not an object counts as damage too.
bool holdsUnmarkedDamage(const Json &file) {
    const auto sessions = file.find("sessions");
    if (sessions == file.end() || !sessions->is_array()) return false;
    return std::any_of(sessions->begin(), sessions->end(), [](const Json &e) {
        return !e.is_object() || (!e.contains("unreadable") && unreadableReason(e));
    });
}

void markUnreadableEntries(Json &file) {
    const auto sessions = file.find("sessions");
    if (sessions == file.end() || !sessions->is_array()) return;
    for (Json &e : *sessions)
        if (e.is_object() && !e.contains("unreadable"))
            if (const auto why = unreadableReason(e)) e["unreadable"] = toStd(*why);
}

bool holdsUnsentWork(const Json &entry) {
    return entry.is_object() && (mayBeWaiting(entry) || entry.contains("unreadable"));
}

// E.g. a readable entry with id 5 gives "id:5"; an unreadable one gives "entry:" and its dump
// without "unreadable", so marked and unmarked copies share a key.
std::string keyOf(const Json &entry) {
    // An entry that cannot be read may carry the id of a readable one (as text, say): named by
    // that id it would take the readable one's place, which would then never be sent.
    if (!entry.is_object() || !unreadableReason(entry))
        if (const auto id = sessionIdOf(entry)) return "id:" + std::to_string(*id);
    if (!entry.is_object() || !entry.contains("unreadable")) return "entry:" + entry.dump();
    Json unmarked = entry;
    unmarked.erase("unreadable");
    return "entry:" + unmarked.dump();
}

// Whatever a non-array member held is discarded; the returned reference points into file.
Json &sessionsOf(Json &file) {
    if (!file.contains("sessions") || !file["sessions"].is_array())
        file["sessions"] = Json::array();
    return file["sessions"];
}

} // namespace tessaly::trainingentry
