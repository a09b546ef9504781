/*
 * Seals and opens calendar requests. The key is the SHA-256 digest of the shared text, crypt runs
 * AES-256-CBC in either direction through one EVP context, and an OpenSSL BIO chain handles the
 * Base64 around the cipher text. sealRequest encrypts and then encodes; openRequest decodes,
 * checks for whole 16-byte blocks and then decrypts, with the final step checking the padding.
 */
#include "client/services/RequestCipher.h"

#include <openssl/bio.h>
#include <openssl/buffer.h>
#include <openssl/evp.h>
#include <openssl/sha.h>

#include <array>
#include <memory>

namespace services {
namespace {

using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;
using Bio = std::unique_ptr<BIO, decltype(&BIO_free_all)>;

// A key text of any length is hashed to exactly 32 bytes, the AES-256 key size.
std::array<unsigned char, 32> keyOf(std::string_view keyText) {
    std::array<unsigned char, 32> key{};
    SHA256(reinterpret_cast<const unsigned char*>(keyText.data()), keyText.size(), key.data());
    return key;
}

std::optional<std::string> crypt(std::string_view input, std::string_view keyText, bool encrypt) {
    const auto key = keyOf(keyText);
    const std::array<unsigned char, 16> iv{};
    CipherContext ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    if (!ctx || EVP_CipherInit_ex(ctx.get(), EVP_aes_256_cbc(), nullptr, key.data(), iv.data(),
                                  encrypt ? 1 : 0) != 1)
        return std::nullopt;
    // The update step can write up to one block more than its input, and the final step one more
    // block, so 32 spare bytes cover both; a 20-byte plain text seals to 32 bytes.
    std::string output(input.size() + 32, '\0');
    int written = 0;
    int tail = 0;
    auto* out = reinterpret_cast<unsigned char*>(output.data());
    if (EVP_CipherUpdate(ctx.get(), out, &written,
                         reinterpret_cast<const unsigned char*>(input.data()),
                         static_cast<int>(input.size())) != 1 ||
        EVP_CipherFinal_ex(ctx.get(), out + written, &tail) != 1)
        return std::nullopt;
    // Shrinks to the bytes actually produced; when decrypting, this drops the removed padding, so
    // 32 cipher bytes can open to 20.
    output.resize(static_cast<size_t>(written + tail));
    return output;
}

}  // namespace

// NO_NL keeps the output on one line, and the flush writes the last partial group with its '='
// padding; 32 bytes encode to 44 characters.
std::string base64Encode(std::string_view bytes) {
    Bio chain(BIO_push(BIO_new(BIO_f_base64()), BIO_new(BIO_s_mem())), &BIO_free_all);
    BIO_set_flags(chain.get(), BIO_FLAGS_BASE64_NO_NL);
    BIO_write(chain.get(), bytes.data(), static_cast<int>(bytes.size()));
    (void)BIO_flush(chain.get());
    BUF_MEM* memory = nullptr;
    BIO_get_mem_ptr(chain.get(), &memory);
    return std::string(memory->data, memory->length);
}

std::optional<std::string> base64Decode(std::string_view text) {
    Bio chain(BIO_push(BIO_new(BIO_f_base64()),
                       BIO_new_mem_buf(text.data(), static_cast<int>(text.size()))),
              &BIO_free_all);
    BIO_set_flags(chain.get(), BIO_FLAGS_BASE64_NO_NL);
    // Decoded data is never longer than its Base64 text, so a buffer of text.size() bytes is
    // enough.
    std::string output(text.size(), '\0');
    const int n = BIO_read(chain.get(), output.data(), static_cast<int>(output.size()));
    // Empty input decodes to an empty string, but a non-empty text that yields nothing is
    // rejected.
    if (n < 0 || (n == 0 && !text.empty())) return std::nullopt;
    output.resize(static_cast<size_t>(n));
    return output;
}

std::string sealRequest(std::string_view plain, std::string_view keyText) {
    // If encryption fails, an empty string is encoded, which gives an empty sealed text.
    return base64Encode(crypt(plain, keyText, true).value_or(std::string()));
}

std::optional<std::string> openRequest(std::string_view base64, std::string_view keyText) {
    const auto cipher = base64Decode(base64);
    // Cipher text must be non-empty and a whole number of 16-byte blocks before decryption is
    // tried.
    if (!cipher || cipher->empty() || cipher->size() % 16 != 0) return std::nullopt;
    return crypt(*cipher, keyText, false);
}

}  // namespace services
