/*
 * Reads request bodies into JSON objects, pulls typed fields out of them, and writes JSON answers.
 * Every refusal is thrown through fail as an HttpError carrying a status and a Portuguese
 * sentence, and guarded turns it into the answer. A handler calls parseObject first and then the
 * field readers on its result. checkLength and utf16Length bound texts the way the client counts
 * them.
 */
#include "http_util.h"

#include <cmath>
#include <iostream>

namespace tessaly::server {

namespace {

// nlohmann's parser copes with deep nesting, but every later walk over the value would recurse;
// no request of this protocol nests deeper than a handful of levels.
constexpr int kMaxDepth = 32;

// Scans the raw text once, counting opening brackets outside strings. A backslash skips the next
// character, so \" does not end a string. For {"a":"[[["} the depth only reaches 1.
bool nestsTooDeep(const std::string &text) {
    int depth = 0;
    bool inString = false, escaped = false;
    for (char c : text) {
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > kMaxDepth) return true;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return false;
}

} // namespace

void sendJson(httplib::Response &res, int status, const Json &body) {
    res.status = status;
    res.set_content(body.dump(), "application/json; charset=utf-8");
}

void sendError(httplib::Response &res, int status, const std::string &message) {
    sendJson(res, status, Json{{"error", message}});
}

Json parseObject(const httplib::Request &req) {
    // Runs before parsing, so a too-deep body is refused before any value is built from it.
    if (nestsTooDeep(req.body)) fail(400, "O corpo da requisição tem níveis demais.");
    // With exceptions off, a syntax error yields a discarded value instead of throwing.
    Json body = Json::parse(req.body, nullptr, false);
    if (body.is_discarded()) fail(400, "O corpo da requisição não é um JSON válido.");
    if (!body.is_object()) fail(400, "O corpo da requisição deve ser um objeto JSON.");
    return body;
}

void failField(const std::string &key) { fail(400, "Campo \"" + key + "\" ausente ou inválido."); }

namespace {

bool fitsInt64(const Json &v) {
    // A signed integer always fits. An unsigned one fits only up to INT64_MAX, so
    // 9223372036854775808 is refused. A float such as 3.0 is refused too.
    if (v.is_number_integer() && !v.is_number_unsigned()) return true;
    return v.is_number_unsigned() && v.get<std::uint64_t>() <= std::uint64_t(INT64_MAX);
}

} // namespace

std::int64_t requireInt(const Json &obj, const std::string &key) {
    const auto it = obj.find(key);
    if (it == obj.end() || !fitsInt64(*it)) failField(key);
    return it->get<std::int64_t>();
}

std::optional<std::int64_t> optionalInt(const Json &obj, const std::string &key) {
    const auto it = obj.find(key);
    // An explicit null reads the same as an absent key.
    if (it == obj.end() || it->is_null()) return std::nullopt;
    if (!fitsInt64(*it)) failField(key);
    return it->get<std::int64_t>();
}

bool isTruncatableNumber(const Json &value) {
    if (fitsInt64(value)) return true;
    if (!value.is_number_float()) return false;
    const double d = value.get<double>();
    // 9.0e18 stays below INT64_MAX (about 9.22e18), so the cast in truncate cannot overflow. NaN
    // and infinities are refused.
    return std::isfinite(d) && std::fabs(d) < 9.0e18;
}

std::int64_t truncate(const Json &value) {
    // Expects a value that isTruncatableNumber accepted. Truncation goes toward zero, so -2.7
    // gives -2 and 2.7 gives 2.
    return fitsInt64(value) ? value.get<std::int64_t>()
                            : std::int64_t(std::trunc(value.get<double>()));
}

std::optional<std::int64_t> optionalTruncated(const Json &obj, const std::string &key) {
    const auto it = obj.find(key);
    if (it == obj.end() || it->is_null()) return std::nullopt;
    if (!isTruncatableNumber(*it)) failField(key);
    return truncate(*it);
}

std::string requireText(const Json &obj, const std::string &key) {
    const auto it = obj.find(key);
    if (it == obj.end() || !it->is_string()) failField(key);
    return it->get<std::string>();
}

std::optional<std::string> optionalText(const Json &obj, const std::string &key) {
    const auto it = obj.find(key);
    if (it == obj.end() || it->is_null()) return std::nullopt;
    if (!it->is_string()) failField(key);
    return it->get<std::string>();
}

void checkLength(const std::string &key, const std::string &text, std::size_t maxLength) {
    // Measured in UTF-16 units, not bytes, so a 200-character name of accented letters passes even
    // though it takes about 400 bytes.
    if (utf16Length(text) > maxLength)
        fail(400, "O campo \"" + key + "\" passa de " + std::to_string(maxLength) + " caracteres.");
}

std::string requireText(const Json &obj, const std::string &key, std::size_t maxLength) {
    std::string text = requireText(obj, key);
    checkLength(key, text, maxLength);
    return text;
}

std::optional<std::string> optionalText(const Json &obj, const std::string &key,
                                        std::size_t maxLength) {
    std::optional<std::string> text = optionalText(obj, key);
    if (text) checkLength(key, *text, maxLength);
    return text;
}

std::size_t utf16Length(const std::string &text) {
    std::size_t n = 0;
    for (unsigned char c : text) {
        // Continuation bytes (10xxxxxx) add nothing. A lead byte of 0xF0 or more starts a
        // four-byte sequence, which is a surrogate pair in UTF-16. So "é😀" (C3 A9, F0 9F 98 80)
        // counts 1 + 2 = 3.
        if ((c & 0xC0) == 0x80) continue;
        n += (c >= 0xF0) ? 2 : 1;
    }
    return n;
}

std::optional<std::string> bearerToken(const httplib::Request &req) {
    const std::string header = req.get_header_value("Authorization");
    constexpr std::string_view prefix = "Bearer ";
    // The prefix is matched case-sensitively, and a header of just "Bearer " gives no token.
    if (header.size() <= prefix.size() || header.compare(0, prefix.size(), prefix) != 0)
        return std::nullopt;
    return header.substr(prefix.size());
}

httplib::Server::Handler guarded(Handler handler) {
    // HttpError must be caught before std::exception, since it derives from it. Other failures are
    // logged with method and path but answered only with the generic sentence. Throws not derived
    // from std::exception pass through.
    return [handler = std::move(handler)](const httplib::Request &req, httplib::Response &res) {
        try {
            handler(req, res);
        } catch (const HttpError &e) {
            sendError(res, e.status, e.what());
        } catch (const std::exception &e) {
            std::cerr << "error on " << req.method << ' ' << req.path << ": " << e.what()
                      << std::endl;
            sendError(res, 500, "Erro interno do servidor. Tente de novo.");
        }
    };
}

} // namespace tessaly::server
