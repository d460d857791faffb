#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Text is bytes in code page 932. Positions are 1-based where the name says
// so; 0 means "absent".

// Any byte from 0 to 32.
inline bool IsBlank(unsigned char c) { return c <= 32; }
inline bool IsBlank(char c) { return IsBlank(static_cast<unsigned char>(c)); }

// First byte of a double-byte code page 932 character.
inline bool IsLeadByte(unsigned char c) {
  return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
}
inline bool IsLeadByte(char c) { return IsLeadByte(static_cast<unsigned char>(c)); }

std::string_view TrimView(std::string_view s);
std::string_view TrimLeftView(std::string_view s);
std::string_view TrimRightView(std::string_view s);
inline std::string Trim(std::string_view s) { return std::string(TrimView(s)); }
inline std::string TrimLeft(std::string_view s) { return std::string(TrimLeftView(s)); }
inline std::string TrimRight(std::string_view s) { return std::string(TrimRightView(s)); }

// ASCII letters only; the trail byte of a double-byte character is left alone.
std::string UpperCase(std::string_view s);
std::string LowerCase(std::string_view s);

// Equal without regard to letter case (ASCII letters outside double-byte
// characters, as the locale's comparison folds them).
bool SameTextNoCase(std::string_view a, std::string_view b);

// 1-based position of the first `sub` in `s` that starts and ends on a
// character boundary (never inside a double-byte character); 0 when absent.
// An empty `sub` is never found.
std::size_t FindSubstring(std::string_view sub, std::string_view s);

// Same as FindSubstring but as a plain byte search.
std::size_t FindBytes(std::string_view sub, std::string_view s);
