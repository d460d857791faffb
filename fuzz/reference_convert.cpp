/*
 * Converts text to a signed 32- or 64-bit integer, written out by hand as a yardstick. RefConvert
 * skips blanks and the sign, picks the base from a prefix, reads the digits through Magnitude and
 * DigitValue, then checks the range and lets AsSigned turn the bit pattern into a signed value;
 * any failure gives no value.
 */
#include "fuzz/reference_convert.h"

#include <string>

namespace {

using Wide = unsigned __int128;

std::optional<unsigned> DigitValue(char c, unsigned base) {
  // 99 is at least either base, so a non-digit fails the check below just like 'a' in base 10.
  unsigned value = 99;
  if (c >= '0' && c <= '9') {
    value = static_cast<unsigned>(c - '0');
  } else if (c >= 'a' && c <= 'f') {
    value = static_cast<unsigned>(c - 'a' + 10);
  } else if (c >= 'A' && c <= 'F') {
    value = static_cast<unsigned>(c - 'A' + 10);
  }
  if (value >= base) {
    return std::nullopt;
  }
  return value;
}

// The digits as a number, saturated far above any width so that a long
// run of digits cannot wrap back into range.
std::optional<Wide> Magnitude(std::string_view digits, unsigned base) {
  if (digits.empty()) {
    return std::nullopt;
  }
  const Wide cap = Wide{1} << 100;
  Wide total = 0;
  for (char c : digits) {
    const std::optional<unsigned> digit = DigitValue(c, base);
    if (!digit) {
      return std::nullopt;
    }
    // Once past 2^100 the total stays put, so overlong input stays above every range check.
    total = total > cap ? total : total * base + *digit;
  }
  return total;
}

std::int64_t AsSigned(Wide pattern, int bits) {
  const Wide modulus = Wide{1} << bits;
  // The modulo turns a pattern of exactly 2^bits into 0, so "-$0" gives 0.
  pattern %= modulus;
  if (pattern >= modulus / 2) {
    return static_cast<std::int64_t>(static_cast<__int128>(pattern) -
                                     static_cast<__int128>(modulus));
  }
  return static_cast<std::int64_t>(pattern);
}

}  // namespace

std::optional<std::int64_t> RefConvert(std::string_view text, int bits) {
  while (!text.empty() && static_cast<unsigned char>(text.front()) <= 32) {
    text.remove_prefix(1);
  }
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  unsigned base = 10;
  if (text.starts_with("0x") || text.starts_with("0X")) {
    base = 16;
    text.remove_prefix(2);
  } else if (text.starts_with("$") || text.starts_with("x") ||
             text.starts_with("X")) {
    base = 16;
    text.remove_prefix(1);
  }
  const std::optional<Wide> magnitude = Magnitude(text, base);
  if (!magnitude) {
    return std::nullopt;
  }
  const Wide half = Wide{1} << (bits - 1);
  if (base == 16) {
    // A minus sign takes the two's complement, so at 32 bits "-$1" and "$FFFFFFFF" both give -1.
    if (*magnitude >= half * 2) {
      return std::nullopt;
    }
    const Wide pattern = negative ? half * 2 - *magnitude : *magnitude;
    return AsSigned(pattern, bits);
  }
  // At 32 bits "2147483648" fails, while "-2147483648" passes and becomes -2147483648.
  if (*magnitude > (negative ? half : half - 1)) {
    return std::nullopt;
  }
  return negative ? AsSigned(half * 2 - *magnitude, bits)
                  : static_cast<std::int64_t>(*magnitude);
}

// Wraps the text in single quotes and adds a fixed byte sequence, for a byte-for-byte comparison
// with the program's message.
std::string RefNotAnIntegerMessage(std::string_view text) {
  // The bytes of the run-time's code page 932 text, spelled out here so a
  // wrong byte in the program's copy shows.
  return "'" + std::string(text) +
         "' \x82\xcd\x90\xae\x90\x94\x82\xc5\x82\xcd\x82\xa0\x82\xe8\x82\xdc"
         "\x82\xb9\x82\xf1";
}
