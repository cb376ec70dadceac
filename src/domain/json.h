#pragma once

#include <QString>

#include <nlohmann/json.hpp>

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace tessaly {

// Key order matters for the data file and the server payloads, so every JSON value keeps it.
using Json = nlohmann::ordered_json;

// Thrown by the strict record readers when a JSON object breaks their rules.
class JsonFormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// How deep arrays and objects may nest in any JSON we read. Our records are a few levels deep;
// nlohmann's copy, dump and comparison recurse once per level, so a hostile text thousands of
// levels deep would end the process instead of failing as unreadable.
inline constexpr int kMaxJsonDepth = 64;

// Whether the text's arrays and objects nest at most kMaxJsonDepth deep. Walked without
// recursion; only the nesting is looked at (strings are skipped), not whether it is JSON.
bool jsonNestingWithinLimit(std::string_view text);

// nlohmann's parse of UTF-8 text; a discarded value when the text is not JSON or nests deeper
// than kMaxJsonDepth.
Json parseJsonOrDiscarded(std::string_view text);
// As above, but throws: JsonFormatError for nesting too deep, nlohmann's parse error otherwise.
Json parseJson(std::string_view text);

// A double cut toward zero to a 64-bit integer; none when it is not finite or the cut value is
// beyond the 64-bit range (a cast would be undefined there).
std::optional<qint64> truncatedToInt64(double value);

inline std::string toStd(const QString &s) { return s.toStdString(); }
inline QString fromStd(const std::string &s) { return QString::fromStdString(s); }

// Optional fields as the data file and the server write them: the value, or null.
inline Json textOrNull(const std::optional<QString> &s) {
    return s ? Json(toStd(*s)) : Json(nullptr);
}
inline Json intOrNull(const std::optional<qint64> &v) { return v ? Json(*v) : Json(nullptr); }

// A flag in a server answer: anything but a JSON true counts as false.
inline bool isTrue(const Json &obj, const char *key) {
    const auto it = obj.find(key);
    return it != obj.end() && it->is_boolean() && it->get<bool>();
}

} // namespace tessaly
