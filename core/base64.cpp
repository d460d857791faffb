/*
 * Converts bytes to standard padded base64 and back. Encoding packs up to three bytes into a
 * 24-bit group and emits four alphabet characters, using "=" for bytes the group lacks. Decoding
 * requires whole four-character groups and allows padding only in the last one. Empty input gives
 * empty output both ways.
 */
#include "core/base64.h"

#include <cstdint>

namespace {

constexpr char kAlphabet[] =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// The six bits a character stands for; -1 for any other byte.
int SextetOf(char c) {
  if (c >= 'A' && c <= 'Z')
    return c - 'A';
  if (c >= 'a' && c <= 'z')
    return c - 'a' + 26;
  if (c >= '0' && c <= '9')
    return c - '0' + 52;
  if (c == '+')
    return 62;
  if (c == '/')
    return 63;
  return -1;
}

}  // namespace

std::string Base64Encode(std::string_view bytes) {
  std::string text;
  // Four characters for every started group of three, e.g. 4 bytes reserve 8.
  text.reserve((bytes.size() + 2) / 3 * 4);
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    const std::size_t left = bytes.size() - i;
    // Bytes the final group lacks stay zero in the group.
    std::uint32_t group = static_cast<unsigned char>(bytes[i]) << 16;
    if (left > 1)
      group |= static_cast<unsigned char>(bytes[i + 1]) << 8;
    if (left > 2)
      group |= static_cast<unsigned char>(bytes[i + 2]);
    text += kAlphabet[(group >> 18) & 63];
    text += kAlphabet[(group >> 12) & 63];
    // With one byte left two "=" follow, e.g. "M" encodes as "TQ==".
    text += left > 1 ? kAlphabet[(group >> 6) & 63] : '=';
    text += left > 2 ? kAlphabet[group & 63] : '=';
  }
  return text;
}

std::optional<std::string> Base64Decode(std::string_view text) {
  if (text.size() % 4 != 0)
    return std::nullopt;
  std::string bytes;
  bytes.reserve(text.size() / 4 * 3);
  for (std::size_t i = 0; i < text.size(); i += 4) {
    // An "=" in any earlier group reaches SextetOf and fails the decode.
    const bool last = i + 4 == text.size();
    // "x===" says nothing, and "xy=z" is padding inside the group.
    const int padding = last && text[i + 3] == '='
                            ? (text[i + 2] == '=' ? 2 : 1)
                            : 0;
    std::uint32_t group = 0;
    for (int k = 0; k < 4; ++k) {
      // Padded places count as zero bits, e.g. "TQ==" gives a group that yields only the byte
      // 0x4D.
      const int sextet = k < 4 - padding ? SextetOf(text[i + k]) : 0;
      if (sextet < 0)
        return std::nullopt;
      group = group << 6 | static_cast<std::uint32_t>(sextet);
    }
    bytes += static_cast<char>(group >> 16);
    if (padding < 2)
      bytes += static_cast<char>(group >> 8 & 0xFF);
    if (padding < 1)
      bytes += static_cast<char>(group & 0xFF);
  }
  return bytes;
}
