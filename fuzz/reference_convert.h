#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

// Text to integer written out plainly from its rules, as the fuzz targets'
// yardstick: blanks (0-32) skipped, an optional sign, then decimal digits or
// hexadecimal digits after "$", "x", "X", "0x" or "0X", and nothing after
// them. Decimal must fit the signed width; hexadecimal is a bit pattern of
// the width and must fit its bits. `bits` is 32 or 64.
std::optional<std::int64_t> RefConvert(std::string_view text, int bits);

// "'<text>' は整数ではありません" with the text put in.
std::string RefNotAnIntegerMessage(std::string_view text);
