#pragma once

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>

namespace tessaly::server {

using Json = nlohmann::ordered_json;

// A refusal with its status and the short Portuguese sentence the client shows.
class HttpError : public std::runtime_error {
public:
    HttpError(int status, const std::string &message)
        : std::runtime_error(message), status(status) {}
    int status;
};

// The answer to a body or a list over what the server takes in one request.
inline const std::string kRequestTooLarge = "A requisição é grande demais.";

[[noreturn]] inline void fail(int status, const std::string &message) {
    throw HttpError(status, message);
}

void sendJson(httplib::Response &res, int status, const Json &body);
void sendError(httplib::Response &res, int status, const std::string &message);

// The request body as a JSON object, or a 400 refusal.
Json parseObject(const httplib::Request &req);

// Field readers for request objects; each refuses with 400 and names the field.
[[noreturn]] void failField(const std::string &key);
// A JSON integer (no fraction), required.
std::int64_t requireInt(const Json &obj, const std::string &key);
// A JSON integer or null; absent reads as none.
std::optional<std::int64_t> optionalInt(const Json &obj, const std::string &key);
// Any JSON number, truncated toward zero; absent or null reads as none.
std::optional<std::int64_t> optionalTruncated(const Json &obj, const std::string &key);
std::string requireText(const Json &obj, const std::string &key);
std::optional<std::string> optionalText(const Json &obj, const std::string &key);

// Longest texts stored, in characters as the client counts them: names, nicknames,
// positions, opponents, places, competitions and titles; and longer free text (descriptions).
// Below the body cap, nothing else would stop a single name of megabytes.
constexpr std::size_t kMaxNameLength = 200;
constexpr std::size_t kMaxDescriptionLength = 2000;
// Refuses (400) a text longer than maxLength, naming the field.
void checkLength(const std::string &key, const std::string &text, std::size_t maxLength);
std::string requireText(const Json &obj, const std::string &key, std::size_t maxLength);
std::optional<std::string> optionalText(const Json &obj, const std::string &key,
                                        std::size_t maxLength);
// An optional number read as an integer (truncated) with an integer-typed check: refuses texts.
bool isTruncatableNumber(const Json &value);
std::int64_t truncate(const Json &value);

// Length as the client's strings count it (UTF-16 code units) of valid UTF-8 text.
std::size_t utf16Length(const std::string &text);

// The bearer token of the Authorization header, when there is one.
std::optional<std::string> bearerToken(const httplib::Request &req);

using Handler = std::function<void(const httplib::Request &, httplib::Response &)>;
// Turns HttpError into its answer and any other failure into a 500 with a generic sentence.
httplib::Server::Handler guarded(Handler handler);

} // namespace tessaly::server
