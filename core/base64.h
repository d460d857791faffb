#pragma once

#include <optional>
#include <string>
#include <string_view>

// Base64 with the standard alphabet and "=" padding (RFC 4648, section 4),
// on bytes.
std::string Base64Encode(std::string_view bytes);

// The bytes of `text`; nothing when it is not padded base64 of the standard
// alphabet (a length that is no multiple of four, a stray byte, padding
// anywhere but at the end).
std::optional<std::string> Base64Decode(std::string_view text);
