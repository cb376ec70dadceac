#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tessaly::server {

// Random bytes from OpenSSL's CSPRNG; throws when the generator cannot deliver.
std::string randomBytes(std::size_t count);
std::string toHex(std::string_view bytes);
std::string sha256Hex(std::string_view data);

// A fresh session token (256 random bits, hex) — sent once, stored only as its SHA-256.
std::string newSessionToken();
// A six-digit code, uniformly drawn.
std::string newSixDigitCode();

// PBKDF2 rounds of the hashes the server makes unless told otherwise.
inline constexpr int kDefaultHashIterations = 310000;

// Salted slow hash of a password, self-describing: "pbkdf2-sha256$<iterations>$<salt hex>$<hash hex>".
std::string hashPassword(std::string_view password, int iterations);
bool verifyPassword(std::string_view password, std::string_view stored);

// Comparison whose time does not depend on where the texts differ.
bool constantTimeEquals(std::string_view a, std::string_view b);

} // namespace tessaly::server
