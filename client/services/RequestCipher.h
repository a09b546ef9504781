#pragma once

#include <optional>
#include <string>
#include <string_view>

// The calendar service's request sealing: AES-256-CBC with a key that is the SHA-256 digest of a
// shared text, a zero initialisation vector and padding of p bytes of value p (16 when the text
// fills its last block), Base64 without line breaks.
namespace services {

std::string sealRequest(std::string_view plain, std::string_view keyText);
// The opposite, for the service side; nullopt when the text does not open with the key.
std::optional<std::string> openRequest(std::string_view base64, std::string_view keyText);

std::string base64Encode(std::string_view bytes);
std::optional<std::string> base64Decode(std::string_view text);

}  // namespace services
