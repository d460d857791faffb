#pragma once

#include <string>
#include <string_view>

// The MD5 digest of `bytes` (RFC 1321), by the system's own crypto
// library: its 16 bytes. Raises EOutOfResources when the library refuses.
std::string Md5Digest(std::string_view bytes);

// The digest in lower-case hexadecimal, 32 characters.
std::string Md5Hex(std::string_view bytes);
