/*
 * Hashes the bytes with libcrypto's one-shot EVP digest and spells the result in lower-case
 * hexadecimal, two digits per digest byte.
 */
#include "common/Md5.h"

#include <openssl/evp.h>

#include <stdexcept>

namespace common {

std::string md5hex(std::string_view bytes) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_md5(), nullptr) != 1)
        throw std::runtime_error("MD5 is not available in libcrypto");
    static constexpr char kHex[] = "0123456789abcdef";
    // Sized from the length the digest reports, 16 bytes for MD5 giving 32 digits; the high nibble
    // of each byte comes first.
    std::string hex(length * 2, '0');
    for (unsigned int i = 0; i < length; ++i) {
        hex[2 * i] = kHex[digest[i] >> 4];
        hex[2 * i + 1] = kHex[digest[i] & 0x0f];
    }
    return hex;
}

}  // namespace common
