/*
 * Hashes the bytes with one OpenSSL call and spells out the digest in hex.
 */
#include "platform/cloud/testing/Md5Hex.h"

#include <openssl/evp.h>

namespace LocalCloud::testing {

std::string md5Hex(const std::string& data)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    EVP_Digest(data.data(), data.size(), digest, &size, EVP_md5(), nullptr);
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    // High half first: byte 0xAF gives 10 and 15, so "af".
    for (unsigned int i = 0; i < size; ++i)
        hex += std::string{digits[digest[i] >> 4], digits[digest[i] & 15]};
    return hex;
}

}  // namespace LocalCloud::testing
