/*
 * Converts training sessions and measures between their JSON objects and records, and decides
 * whether a stored entry reads as valid. Each fromJson reads members strictly and throws
 * JsonFormatError on a wrong type or a bad id. tryFromJson wraps fromJson and isValid so that any
 * failure becomes an empty optional. toJson writes optional text trimmed and leaves it out when
 * nothing is left, so a note of only spaces does not survive a round trip. Dates are read and
 * written in the fixed yyyy-MM-dd form.
 */
#include "core/training/training_records.h"

#include "domain/json_view.h"

#include <cmath>

namespace tessaly {
namespace {

// A missing key yields one shared null value, so callers can tell absence from an explicit null
// only through contains.
const Json &member(const Json &obj, const char *key) {
    static const Json absent;
    const auto it = obj.find(key);
    return it == obj.end() ? absent : *it;
}

QString requireTrainingText(const Json &obj, const char *key) {
    const Json &v = member(obj, key);
    if (!v.is_string()) throw JsonFormatError(std::string("\"") + key + "\" não é texto");
    return fromStd(v.get<std::string>());
}

std::optional<QString> optionalTrainingText(const Json &obj, const char *key) {
    const Json &v = member(obj, key);
    // An explicit null is refused like any other non-text; only a missing key gives no value.
    if (v.is_null()) {
        if (obj.contains(key)) throw JsonFormatError(std::string("\"") + key + "\" não é texto");
        return std::nullopt;
    }
    if (!v.is_string()) throw JsonFormatError(std::string("\"") + key + "\" não é texto");
    return fromStd(v.get<std::string>());
}

double requireNumber(const Json &v, const char *key) {
    if (!v.is_number()) throw JsonFormatError(std::string("\"") + key + "\" não é número");
    return v.get<double>();
}

// Written trimmed and only when something is left.
std::optional<QString> trimmedOrNone(const std::optional<QString> &text) {
    if (!text) return std::nullopt;
    const QString t = text->trimmed();
    if (t.isEmpty()) return std::nullopt;
    return t;
}

// The record the value holds when it reads and is valid; never throws.
template <typename Record>
std::optional<Record> validRecordOf(const Json &raw) {
    // Non-objects are refused before fromJson, so its member lookups only run on objects.
    if (!raw.is_object()) return std::nullopt;
    try {
        Record record = Record::fromJson(raw);
        if (!record.isValid()) return std::nullopt;
        return record;
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

} // namespace

QString trainingDateToIso(const QDate &date) {
    return QStringLiteral("%1-%2-%3")
        .arg(date.year(), 4, 10, QLatin1Char('0'))
        .arg(date.month(), 2, 10, QLatin1Char('0'))
        .arg(date.day(), 2, 10, QLatin1Char('0'));
}

std::optional<QDate> tryTrainingDateFromIso(const QString &text) {
    const QString t = text.trimmed();
    // Only the first ten characters are read, so a longer text, such as a timestamp with a time
    // part, reads by its date alone.
    if (t.size() < 10) return std::nullopt;
    const QString head = t.left(10);
    if (head[4] != u'-' || head[7] != u'-') return std::nullopt;
    // isDigit also accepts non-ASCII digits, which the bound of 127 turns away before toInt sees
    // them.
    for (int i : {0, 1, 2, 3, 5, 6, 8, 9})
        if (!head[i].isDigit() || head[i].unicode() > 127) return std::nullopt;
    const QDate date(head.left(4).toInt(), head.mid(5, 2).toInt(), head.mid(8, 2).toInt());
    // QDate rejects impossible days, such as month 13 or the 31st of a 30-day month.
    if (!date.isValid()) return std::nullopt;
    return date;
}

bool matchesTrainingExerciseIdPattern(const QString &id) {
    // Accepts 1 to 64 characters, each a lowercase ASCII letter, a digit or an underscore.
    if (id.isEmpty() || id.size() > 64) return false;
    for (QChar c : id)
        if (!((c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'_')) return false;
    return true;
}

qint64 trainingIdFromJson(const Json &value) {
    if (!value.is_number()) throw JsonFormatError("id não é número");
    // Beyond the 64-bit range an id reads as no id at all.
    const auto id = truncatedInt64Of(JsonRef(value));
    if (!id) throw JsonFormatError("id fora da faixa");
    return *id;
}

QString TrainingSession::dateIso() const { return trainingDateToIso(date); }

bool TrainingSession::isValid() const {
    // The title is not checked here, because fromJson has already cut it to kMaxTitleLength.
    return kind.size() >= 1 && kind.size() <= 16 && (!note || note->size() <= 500);
}

TrainingSession TrainingSession::fromJson(const Json &json) {
    const Json &dateJson = member(json, "date");
    if (!dateJson.is_null() && !dateJson.is_string()) throw JsonFormatError("\"date\" não é texto");
    // A missing date instead becomes empty text, which fails below as an invalid date rather than
    // as non-text.
    if (dateJson.is_null() && json.contains("date")) throw JsonFormatError("\"date\" não é texto");
    const QString dateText =
        dateJson.is_string() ? fromStd(dateJson.get<std::string>()) : QString();
    const auto date = tryTrainingDateFromIso(dateText);
    if (!date) throw JsonFormatError("Data de treino inválida");
    TrainingSession s;
    s.date = *date;
    s.id = trainingIdFromJson(member(json, "id"));
    s.teamId = trainingIdFromJson(member(json, "teamId"));
    s.kind = requireTrainingText(json, "kind");
    s.title = optionalTrainingText(json, "title");
    // The title has no bound of its own; a huge one from a peer is cut rather than kept whole.
    if (s.title && s.title->size() > TrainingSession::kMaxTitleLength)
        s.title->truncate(TrainingSession::kMaxTitleLength);
    s.note = optionalTrainingText(json, "note");
    return s;
}

std::optional<TrainingSession> TrainingSession::tryFromJson(const Json &raw) {
    return validRecordOf<TrainingSession>(raw);
}

Json TrainingSession::toJson() const {
    Json out = Json::object();
    out["id"] = id;
    out["teamId"] = teamId;
    out["date"] = toStd(dateIso());
    out["kind"] = toStd(kind);
    // A title or note that is blank after trimming is left out of the object entirely.
    if (const auto t = trimmedOrNone(title)) out["title"] = toStd(*t);
    if (const auto n = trimmedOrNone(note)) out["note"] = toStd(*n);
    return out;
}

bool TrainingMeasure::isValid() const {
    // The value must be finite and within ±1,000,000. A total, when present, must be finite and
    // between 1 and 10,000, and the cut must be at most 32 characters.
    return matchesTrainingExerciseIdPattern(exerciseId) && std::isfinite(value) &&
           std::fabs(value) <= 1000000 &&
           (!total || (std::isfinite(*total) && *total >= 1 && *total <= 10000)) &&
           cut.size() <= 32 && (!note || note->size() <= 500);
}

TrainingMeasure TrainingMeasure::fromJson(const Json &json) {
    TrainingMeasure m;
    m.id = trainingIdFromJson(member(json, "id"));
    m.sessionId = trainingIdFromJson(member(json, "sessionId"));
    m.playerId = trainingIdFromJson(member(json, "playerId"));
    m.exerciseId = requireTrainingText(json, "exerciseId");
    m.value = requireNumber(member(json, "value"), "value");
    // The total is read only when the key exists, so an explicit null total fails requireNumber
    // and throws.
    if (json.contains("total")) m.total = requireNumber(member(json, "total"), "total");
    // A missing cut becomes empty text, which toJson then leaves out.
    m.cut = optionalTrainingText(json, "cut").value_or(QString());
    m.note = optionalTrainingText(json, "note");
    return m;
}

std::optional<TrainingMeasure> TrainingMeasure::tryFromJson(const Json &raw) {
    return validRecordOf<TrainingMeasure>(raw);
}

Json TrainingMeasure::toJson() const {
    Json out = Json::object();
    out["id"] = id;
    out["sessionId"] = sessionId;
    out["playerId"] = playerId;
    out["exerciseId"] = toStd(exerciseId);
    out["value"] = double(value);
    if (total) out["total"] = double(*total);
    if (!cut.isEmpty()) out["cut"] = toStd(cut);
    if (const auto n = trimmedOrNone(note)) out["note"] = toStd(*n);
    return out;
}

} // namespace tessaly
