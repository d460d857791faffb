/*
 * Parses signed integers for 32 or 64 bits, in decimal or in hexadecimal marked by a prefix. The
 * Try forms return false on bad input. StrToInt and StrToInt64 throw an EConvertError whose text
 * comes from texts::kNotAnInteger. The Def forms return the fallback instead.
 */
#include "core/convert.h"

#include <limits>

#include "core/text.h"
#include "core/texts.h"

namespace {

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Converts for an integer of `bits` width (32 or 64). Decimal is range
// checked; hexadecimal is a bit pattern of the width.
bool Convert(std::string_view text, int bits, std::int64_t& value) {
  std::size_t i = 0;
  while (i < text.size() && IsBlank(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  bool hex = false;
  // A hex mark may follow the sign, e.g. "-$10" gives -16.
  if (i < text.size() && (text[i] == '$' || text[i] == 'x' || text[i] == 'X')) {
    hex = true;
    ++i;
  } else if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
    hex = true;
    i += 2;
  }
  // Empty or blank text, or a sign or prefix with no digits after it, fails.
  if (i == text.size()) return false;

  std::uint64_t magnitude = 0;
  if (hex) {
    const std::uint64_t top = bits == 64 ? ~std::uint64_t{0} : 0xFFFFFFFFu;
    for (; i < text.size(); ++i) {
      const int digit = HexValue(text[i]);
      // The check comes before the shift, so a ninth significant digit fails for 32 bits while
      // leading zeros do not.
      if (digit < 0 || magnitude > (top >> 4)) return false;
      magnitude = (magnitude << 4) | static_cast<std::uint64_t>(digit);
    }
    std::int64_t pattern = bits == 64 ? static_cast<std::int64_t>(magnitude)
                                      : static_cast<std::int32_t>(static_cast<std::uint32_t>(magnitude));
    // Negating the bit pattern wraps like the machine's integers do.
    if (negative) pattern = static_cast<std::int64_t>(0 - static_cast<std::uint64_t>(pattern));
    // For 32 bits, "$FFFFFFFF" gives -1 and "-$80000000" gives -2147483648.
    if (bits == 32) pattern = static_cast<std::int32_t>(static_cast<std::uint32_t>(pattern));
    value = pattern;
    return true;
  }

  // A minus sign allows one more, so "-2147483648" passes and "2147483648" fails for 32 bits.
  const std::uint64_t limit = (bits == 64 ? std::uint64_t{1} << 63 : std::uint64_t{1} << 31) -
                              (negative ? 0 : 1);
  for (; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    const auto digit = static_cast<std::uint64_t>(text[i] - '0');
    // Equivalent to magnitude * 10 + digit <= limit without overflow, e.g. 214748364 then digit 8
    // fails since (2147483647 - 8) / 10 = 214748363.
    if (magnitude > (limit - digit) / 10) return false;
    magnitude = magnitude * 10 + digit;
  }
  // Negating in unsigned arithmetic turns 2^63 into the lowest int64 value.
  value = negative ? static_cast<std::int64_t>(0 - magnitude) : static_cast<std::int64_t>(magnitude);
  return true;
}

}  // namespace

bool TryStrToInt(std::string_view text, std::int32_t& value) {
  std::int64_t wide = 0;
  if (!Convert(text, 32, wide)) return false;
  // Convert already kept the value within 32 bits, so this narrowing keeps it.
  value = static_cast<std::int32_t>(wide);
  return true;
}

bool TryStrToInt64(std::string_view text, std::int64_t& value) { return Convert(text, 64, value); }

EConvertError NotAnIntegerError(std::string_view text) {
  const std::string_view format = texts::kNotAnInteger;
  // The text goes in place of the format's first "%s".
  const std::size_t place = format.find("%s");
  std::string message(format.substr(0, place));
  message.append(text);
  message.append(format.substr(place + 2));
  return EConvertError(std::move(message));
}

std::int32_t StrToInt(std::string_view text) {
  std::int32_t value = 0;
  if (!TryStrToInt(text, value)) throw NotAnIntegerError(text);
  return value;
}

std::int64_t StrToInt64(std::string_view text) {
  std::int64_t value = 0;
  if (!TryStrToInt64(text, value)) throw NotAnIntegerError(text);
  return value;
}

// Any failure, empty text included, gives the fallback.
std::int32_t StrToIntDef(std::string_view text, std::int32_t fallback) {
  std::int32_t value = 0;
  return TryStrToInt(text, value) ? value : fallback;
}

std::int64_t StrToInt64Def(std::string_view text, std::int64_t fallback) {
  std::int64_t value = 0;
  return TryStrToInt64(text, value) ? value : fallback;
}
