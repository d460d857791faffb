#include "message/header_decode.h"

#include <cstdint>

#include "core/convert.h"
#include "core/text.h"
#include "message/jis.h"

namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9')
    return c - '0';
  if (c >= 'A' && c <= 'F')
    return c - 'A' + 10;
  if (c >= 'a' && c <= 'f')
    return c - 'a' + 10;
  return -1;
}

// Index in the base 64 alphabet; any other byte counts as 0, NUL as 64.
unsigned SextetOf(char c) {
  if (c >= 'A' && c <= 'Z')
    return static_cast<unsigned>(c - 'A');
  if (c >= 'a' && c <= 'z')
    return static_cast<unsigned>(c - 'a' + 26);
  if (c >= '0' && c <= '9')
    return static_cast<unsigned>(c - '0' + 52);
  if (c == '+')
    return 62;
  if (c == '/')
    return 63;
  if (c == '\0')
    return 64;
  return 0;
}

// Drops everything up to and including the first "?"; no "?" keeps `s`.
std::string_view CutAtQuestionMark(std::string_view s) {
  const std::size_t at = s.find('?');
  return at == std::string_view::npos ? s : s.substr(at + 1);
}

}  // namespace

std::string DecodeQuotedWord(std::string_view encoded) {
  // Never reads past `encoded`. An empty text decodes to nothing and a text
  // without the closing "?=" decodes to its end. An "=" with fewer than two
  // characters left is a cut-off word, not a bad one: it and what follows are
  // kept as they are instead of failing the whole header.
  std::string out;
  std::size_t i = 0;
  while (i < encoded.size()) {
    const char c = encoded[i];
    if (c == '_') {
      out += ' ';
      ++i;
    } else if (c != '=') {
      out += c;
      ++i;
    } else if (encoded.size() - i < 3) {
      out += encoded.substr(i);
      i = encoded.size();
    } else {
      const int high = HexDigit(encoded[i + 1]);
      const int low = HexDigit(encoded[i + 2]);
      if (high < 0 || low < 0)
        throw NotAnIntegerError("$" + std::string(encoded.substr(i + 1, 2)));
      out += static_cast<char>(high * 16 + low);
      i += 3;
    }
    if (encoded.substr(i, 2) == "?=")
      break;
  }
  return out;
}

std::string DecodeBase64Word(std::string_view encoded) {
  std::string out;
  out.reserve(encoded.size() / 4 * 3);
  for (std::size_t i = 0; encoded.size() - i >= 4; i += 4) {
    const unsigned w = SextetOf(encoded[i]);
    const unsigned x = SextetOf(encoded[i + 1]);
    const unsigned y = SextetOf(encoded[i + 2]);
    const unsigned z = SextetOf(encoded[i + 3]);
    out += static_cast<char>(((w << 2) | (x >> 4)) & 0xFF);
    out += static_cast<char>(((x << 4) | (y >> 2)) & 0xFF);
    out += static_cast<char>(((y << 6) | z) & 0xFF);
  }
  return out;
}

std::string DecodeHeaderText(std::string_view value) {
  if (FindBytes("=?ISO", UpperCase(value)) == 0)
    return std::string(value);
  std::string_view rest = CutAtQuestionMark(value);
  const std::size_t charset_end = rest.find('?');
  const std::string_view charset = charset_end == std::string_view::npos
                                       ? std::string_view()
                                       : rest.substr(0, charset_end);
  rest = CutAtQuestionMark(rest);
  const std::string_view letter = rest.substr(0, 1);
  rest = CutAtQuestionMark(rest);
  std::string decoded = SameTextNoCase(letter, "Q") ? DecodeQuotedWord(rest)
                                                    : DecodeBase64Word(rest);
  if (SameTextNoCase(charset, "ISO-2022-JP"))
    return JisToShiftJis(decoded);
  return decoded;
}
