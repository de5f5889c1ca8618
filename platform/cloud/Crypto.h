#pragma once

#include <cstddef>
#include <string>

struct evp_md_ctx_st;
struct evp_pkey_st;

namespace LocalCloud {

// A fresh secret: 32 random bytes as 43 base64url characters (no padding).
// Empty when the random generator fails.
std::string RandomKey();

std::string Sha256Hex(const std::string& data);
// SHA-256 of the file's bytes as hex; empty when it cannot be read.
std::string FileSha256Hex(const std::string& path);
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

// An Ed25519 private key read from a PEM file; signs texts with it.
class SigningKey
{
public:
    SigningKey() = default;
    ~SigningKey();
    SigningKey(const SigningKey&) = delete;
    SigningKey& operator=(const SigningKey&) = delete;

    // False with the reason when the file cannot be read or holds no Ed25519 private key.
    bool Load(const std::string& pemFile, std::string& error);
    bool Loaded() const { return key_ != nullptr; }
    // The 64-byte signature of the text in base64; empty without a key or on failure.
    std::string SignBase64(const std::string& text) const;

private:
    ::evp_pkey_st* key_ = nullptr;
};

} // namespace LocalCloud
