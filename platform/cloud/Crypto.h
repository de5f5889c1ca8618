#pragma once

#include <cstddef>
#include <string>

struct evp_md_ctx_st;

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

// Hex HMAC-SHA256 of the data under the key.
std::string HmacSha256Hex(const std::string& key, const std::string& data);

// MD5 of data given in pieces.
class Md5Digest
{
public:
    Md5Digest();
    ~Md5Digest();
    Md5Digest(const Md5Digest&) = delete;
    Md5Digest& operator=(const Md5Digest&) = delete;

    void Update(const void* data, std::size_t size);
    // Lower-case hex; the digest is finished after this.
    std::string Hex();

private:
    ::evp_md_ctx_st* context_;
};

} // namespace LocalCloud
