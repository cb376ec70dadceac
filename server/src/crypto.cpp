/*
 * Wraps OpenSSL for the server's secrets: random bytes, lowercase hex, SHA-256 digests, session
 * tokens, six-digit codes and PBKDF2-SHA256 password hashes. hashPassword writes a four-field
 * '$'-separated record with its round count and salt. verifyPassword parses that same record,
 * recomputes the hash with the stored rounds and salt, and compares the results in constant time.
 * A failing random generator or PBKDF2 throws, while a malformed stored record only makes
 * verification return false.
 */
#include "crypto.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <openssl/sha.h>

#include <stdexcept>
#include <vector>

namespace tessaly::server {

namespace {

constexpr std::size_t kSaltBytes = 16;
// 32 bytes, the SHA-256 output size, so the last field of a stored record is 64 hex characters.
constexpr std::size_t kHashBytes = 32;

std::string pbkdf2(std::string_view password, std::string_view salt, int iterations) {
    std::string out(kHashBytes, '\0');
    if (PKCS5_PBKDF2_HMAC(password.data(), int(password.size()),
                          reinterpret_cast<const unsigned char *>(salt.data()), int(salt.size()),
                          iterations, EVP_sha256(), int(out.size()),
                          reinterpret_cast<unsigned char *>(out.data())) != 1)
        throw std::runtime_error("PBKDF2 failed");
    return out;
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Accepts both letter cases, though toHex only writes lowercase; an odd length such as "a" or a
// non-hex pair such as "zz" fails, possibly after some bytes were already written to out.
bool fromHex(std::string_view hex, std::string &out) {
    if (hex.size() % 2) return false;
    out.clear();
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        const int hi = hexValue(hex[i]), lo = hexValue(hex[i + 1]);
        if (hi < 0 || lo < 0) return false;
        out.push_back(char(hi * 16 + lo));
    }
    return true;
}

} // namespace

std::string randomBytes(std::size_t count) {
    std::string out(count, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char *>(out.data()), int(count)) != 1)
        throw std::runtime_error("random generator failed");
    return out;
}

std::string toHex(std::string_view bytes) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (unsigned char c : bytes) {
        // Each byte becomes two characters, high nibble first: 0xA5 gives "a5".
        out.push_back(digits[c >> 4]);
        out.push_back(digits[c & 15]);
    }
    return out;
}

std::string sha256Hex(std::string_view data) {
    unsigned char digest[SHA256_DIGEST_LENGTH];
    SHA256(reinterpret_cast<const unsigned char *>(data.data()), data.size(), digest);
    return toHex(std::string_view(reinterpret_cast<const char *>(digest), sizeof digest));
}

// 32 random bytes give 64 hex characters.
std::string newSessionToken() { return toHex(randomBytes(32)); }

std::string newSixDigitCode() {
    // Rejection sampling keeps every code equally likely.
    constexpr std::uint32_t range = 1000000;
    // limit is the largest multiple of 1000000 not above UINT32_MAX, 4294000000; drawing again at
    // or above it leaves exactly 4294 source values for each code 0..999999.
    constexpr std::uint32_t limit = UINT32_MAX - (UINT32_MAX % range);
    for (;;) {
        const std::string bytes = randomBytes(4);
        std::uint32_t v = 0;
        // The four bytes are joined big-endian; the byte order has no effect on the spread of
        // codes.
        for (unsigned char c : bytes) v = (v << 8) | c;
        if (v >= limit) continue;
        std::string code = std::to_string(v % range);
        // Zeros pad on the left, so 4217 becomes "004217".
        return std::string(6 - code.size(), '0') + code;
    }
}

std::string hashPassword(std::string_view password, int iterations) {
    // Zero or negative rounds are refused before a salt is drawn; verifyPassword refuses them as
    // well.
    if (iterations < 1) throw std::invalid_argument("PBKDF2 needs at least one round");
    const std::string salt = randomBytes(kSaltBytes);
    return "pbkdf2-sha256$" + std::to_string(iterations) + "$" + toHex(salt) + "$" +
           toHex(pbkdf2(password, salt, iterations));
}

bool verifyPassword(std::string_view password, std::string_view stored) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    // Splits on every '$' and keeps empty fields, so "a$$b" gives three parts; only exactly four
    // fields with the tag first are accepted.
    for (;;) {
        const auto pos = stored.find('$', start);
        parts.push_back(stored.substr(start, pos == std::string_view::npos ? pos : pos - start));
        if (pos == std::string_view::npos) break;
        start = pos + 1;
    }
    if (parts.size() != 4 || parts[0] != "pbkdf2-sha256") return false;
    int iterations = 0;
    try {
        // std::stoi throws on text without a leading number or a value outside int; either way the
        // record is treated as invalid.
        iterations = std::stoi(std::string(parts[1]));
    } catch (const std::exception &) {
        return false;
    }
    std::string salt, expected;
    if (iterations < 1 || !fromHex(parts[2], salt) || !fromHex(parts[3], expected)) return false;
    // The rounds stored in the record are used, not the server's current setting, so records made
    // with other counts still verify; an expected hash of another length just compares unequal.
    return constantTimeEquals(pbkdf2(password, salt, iterations), expected);
}

bool constantTimeEquals(std::string_view a, std::string_view b) {
    // Only the content comparison is constant-time; a length mismatch returns at once.
    if (a.size() != b.size()) return false;
    return CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

} // namespace tessaly::server
