#pragma once

#include <string>

namespace LocalCloud {

// A fresh secret: 32 random bytes as 43 base64url characters (no padding).
// Empty when the random generator fails.
std::string RandomKey();

std::string Sha256Hex(const std::string& data);
std::string Md5Hex(const std::string& data);

// PBKDF2-HMAC-SHA256 (20000 rounds) of the secret with the given salt, as hex.
std::string PasswordHash(const std::string& secret, const std::string& saltHex);
// 16 random bytes as hex.
std::string RandomSaltHex();

bool ConstantTimeEqual(const std::string& a, const std::string& b);

} // namespace LocalCloud
