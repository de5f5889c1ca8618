/*
 * Wraps OpenSSL for random keys and salts, digests, password hashes, HMAC and Ed25519 signatures,
 * with results returned as text. The free functions keep no state between calls, while Md5Digest
 * and SigningKey each own an OpenSSL object and free it in their destructors. Where a result of
 * OpenSSL is checked, failure comes back as an empty string, or as false with a reason from
 * SigningKey::Load.
 */
#include "platform/cloud/Crypto.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/pem.h>
#include <openssl/rand.h>

#include <cstdio>
#include <fstream>
#include <vector>

namespace LocalCloud {

namespace {

// Changing this changes the result for the same secret and salt, so hashes made earlier would no
// longer match.
constexpr int passwordRounds = 20000;

std::string toHex(const unsigned char* data, std::size_t size)
{
    static const char digits[] = "0123456789abcdef";
    std::string text;
    text.reserve(size * 2);
    for (std::size_t i = 0; i < size; ++i) {
        text.push_back(digits[data[i] >> 4]);
        text.push_back(digits[data[i] & 15]);
    }
    return text;
}

// OpenSSL sets size to the real digest length: 32 bytes for SHA-256 give 64 characters, 16 for MD5
// give 32.
std::string digestHex(const EVP_MD* type, const std::string& data)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    if (EVP_Digest(data.data(), data.size(), digest, &size, type, nullptr) != 1)
        return {};
    return toHex(digest, size);
}

std::string base64Url(const unsigned char* data, std::size_t size)
{
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
    std::string text;
    unsigned bits = 0;
    int count = 0;
    for (std::size_t i = 0; i < size; ++i) {
        // The low count bits are still to be written; older bits above them are dropped by the
        // mask of 63.
        bits = (bits << 8) | data[i];
        count += 8;
        while (count >= 6) {
            count -= 6;
            text.push_back(alphabet[(bits >> count) & 63]);
        }
    }
    // The 2 or 4 bits left over are filled with zeros on the right for a last character. The
    // single byte 0xFF gives "_" for its first six bits and "w" for 110000. 32 bytes are 256 bits:
    // 42 full characters and 4 bits over, so 43.
    if (count > 0)
        text.push_back(alphabet[(bits << (6 - count)) & 63]);
    return text;
}

} // namespace

std::string RandomKey()
{
    unsigned char bytes[32];
    if (RAND_bytes(bytes, sizeof bytes) != 1)
        return {};
    return base64Url(bytes, sizeof bytes);
}

std::string RandomSaltHex()
{
    unsigned char bytes[16];
    if (RAND_bytes(bytes, sizeof bytes) != 1)
        return {};
    return toHex(bytes, sizeof bytes);
}

std::string Sha256Hex(const std::string& data)
{
    return digestHex(EVP_sha256(), data);
}

std::string FileSha256Hex(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return {};
    EVP_MD_CTX* context = EVP_MD_CTX_new();
    if (!context || EVP_DigestInit_ex(context, EVP_sha256(), nullptr) != 1) {
        // EVP_MD_CTX_free accepts null, so both failures can share this branch.
        EVP_MD_CTX_free(context);
        return {};
    }
    std::vector<char> buffer(1 << 16);
    bool good = true;
    while (good && in) {
        in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
        // The last read usually comes up short and sets the stream's fail bit, but gcount still
        // tells how many bytes arrived, and they must be hashed before the loop ends.
        if (in.gcount() > 0)
            good = EVP_DigestUpdate(context, buffer.data(), static_cast<std::size_t>(in.gcount())) == 1;
    }
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    // The loop also ends on a read error. Requiring end of file keeps the hash of a file's
    // beginning from passing as that of the whole.
    good = good && in.eof() && EVP_DigestFinal_ex(context, digest, &size) == 1;
    EVP_MD_CTX_free(context);
    return good ? toHex(digest, size) : std::string();
}

std::string Md5Hex(const std::string& data)
{
    return digestHex(EVP_md5(), data);
}

std::string PasswordHash(const std::string& secret, const std::string& saltHex)
{
    unsigned char out[32];
    // The salt goes in as its hex text, not as the bytes it encodes: 32 characters from
    // RandomSaltHex count as 32 salt bytes. Decoding it first would change the hashes.
    if (PKCS5_PBKDF2_HMAC(secret.data(), static_cast<int>(secret.size()),
                          reinterpret_cast<const unsigned char*>(saltHex.data()), static_cast<int>(saltHex.size()),
                          passwordRounds, EVP_sha256(), sizeof out, out) != 1)
        return {};
    return toHex(out, sizeof out);
}

bool ConstantTimeEqual(const std::string& a, const std::string& b)
{
    // The sizes must match first, because CRYPTO_memcmp reads a.size() bytes from both. Its time
    // does not depend on where the contents differ.
    return a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

std::string HmacSha256Hex(const std::string& key, const std::string& data)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    if (!HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()),
              reinterpret_cast<const unsigned char*>(data.data()), data.size(), digest, &size))
        return {};
    return toHex(digest, size);
}

Md5Digest::Md5Digest() : context_(EVP_MD_CTX_new())
{
    EVP_DigestInit_ex(context_, EVP_md5(), nullptr);
}

Md5Digest::~Md5Digest()
{
    EVP_MD_CTX_free(context_);
}

void Md5Digest::Update(const void* data, std::size_t size)
{
    EVP_DigestUpdate(context_, data, size);
}

SigningKey::~SigningKey()
{
    EVP_PKEY_free(key_);
}

bool SigningKey::Load(const std::string& pemFile, std::string& error)
{
    std::FILE* file = std::fopen(pemFile.c_str(), "r");
    if (!file) {
        error = "cannot read the key file " + pemFile;
        return false;
    }
    EVP_PKEY* key = PEM_read_PrivateKey(file, nullptr, nullptr, nullptr);
    std::fclose(file);
    // A PEM key of another type, such as RSA, is refused like an unreadable one.
    if (!key || EVP_PKEY_id(key) != EVP_PKEY_ED25519) {
        EVP_PKEY_free(key);
        error = "the key file " + pemFile + " holds no Ed25519 private key in PEM";
        return false;
    }
    // The old key is freed only after the new one has passed, so a failed Load leaves it in use.
    EVP_PKEY_free(key_);
    key_ = key;
    return true;
}

std::string SigningKey::SignBase64(const std::string& text) const
{
    if (!key_)
        return {};
    EVP_MD_CTX* context = EVP_MD_CTX_new();
    unsigned char signature[64];
    std::size_t size = sizeof signature;
    // Ed25519 does its own hashing, so no digest type is given and the text is passed in one call.
    const bool signed_ = context && EVP_DigestSignInit(context, nullptr, nullptr, nullptr, key_) == 1 &&
                         EVP_DigestSign(context, signature, &size,
                                        reinterpret_cast<const unsigned char*>(text.data()), text.size()) == 1;
    EVP_MD_CTX_free(context);
    if (!signed_)
        return {};
    // Base64 makes 4 characters from each 3 bytes: 64 bytes need 22 groups, so 88 characters and
    // the ending zero that EVP_EncodeBlock writes. The returned length leaves out that zero.
    unsigned char encoded[4 * ((sizeof signature + 2) / 3) + 1];
    const int length = EVP_EncodeBlock(encoded, signature, static_cast<int>(size));
    return std::string(reinterpret_cast<const char*>(encoded), static_cast<std::size_t>(length));
}

std::string Md5Digest::Hex()
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    // Nothing starts the context again after this, so another digest needs a new object.
    EVP_DigestFinal_ex(context_, digest, &size);
    return toHex(digest, size);
}

} // namespace LocalCloud
