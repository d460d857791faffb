/*
 * Spells each digest byte as two lower-case hex digits, high nibble first, so 16 bytes give 32.
 */
#include "core/md5.h"

std::string Md5Hex(std::string_view bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string hex;
  for (const char byte : Md5Digest(bytes)) {
    const auto value = static_cast<unsigned char>(byte);
    hex += kDigits[value >> 4];
    hex += kDigits[value & 15];
  }
  return hex;
}
