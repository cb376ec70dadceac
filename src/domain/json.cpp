/*
 * Guards nlohmann parsing with a non-recursive pre-scan of bracket depth, so both parse entry
 * points reject texts nested beyond kMaxJsonDepth before the recursive parser sees them. It also
 * converts doubles to 64-bit integers only when the cut value fits.
 */
#include "domain/json.h"

#include <cmath>
#include <cstring>

namespace tessaly {

bool jsonNestingWithinLimit(std::string_view text) {
    const char *p = text.data();
    const char *const end = p + text.size();
    int depth = 0;
    while (p < end) {
        const char c = *p++;
        if (c == '"') {
            // To the closing quote: one not preceded by an odd run of backslashes.
            while (p < end) {
                // An unterminated string ends the scan as within the limit, leaving its rejection
                // to the parser.
                const void *quote = std::memchr(p, '"', size_t(end - p));
                if (quote == nullptr) return true;
                const char *q = static_cast<const char *>(quote);
                size_t backslashes = 0;
                // Counts the backslashes just before the quote: two escape each other and the
                // quote closes the string, while one escapes the quote and the search goes on past
                // it.
                for (const char *b = q; b > p && b[-1] == '\\'; --b) ++backslashes;
                p = q + 1;
                if (backslashes % 2 == 0) break;
            }
        } else if (c == '[' || c == '{') {
            // The check runs at each opening, so the 65th nested level fails at once without
            // reading the rest.
            if (++depth > kMaxJsonDepth) return false;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return true;
}

Json parseJsonOrDiscarded(std::string_view text) {
    if (!jsonNestingWithinLimit(text)) return Json(Json::value_t::discarded);
    return Json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
}

Json parseJson(std::string_view text) {
    if (!jsonNestingWithinLimit(text))
        throw JsonFormatError("JSON aninhado além de " + std::to_string(kMaxJsonDepth) + " níveis");
    return Json::parse(text.begin(), text.end());
}

std::optional<qint64> truncatedToInt64(double value) {
    const double cut = std::trunc(value);
    // -2^63 is exact as a double; 2^63 is the first value beyond the range. NaN fails both.
    if (!(cut >= -9223372036854775808.0 && cut < 9223372036854775808.0)) return std::nullopt;
    return qint64(cut);
}

} // namespace tessaly
