#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/exception.h"

// The platform's text-to-integer conversion. Rules: leading blanks (0-32)
// skipped; optional "+" or "-"; then decimal digits, or hexadecimal digits
// after "$", "x", "X", "0x" or "0X" (a bit pattern of the integer's width, so
// "$FFFFFFFF" is -1 as 32 bits); nothing may follow. Decimal outside the
// range, no digits, or any stray character fails.
bool TryStrToInt(std::string_view text, std::int32_t& value);
bool TryStrToInt64(std::string_view text, std::int64_t& value);

// Failing forms: raise EConvertError "'<text>' は整数ではありません".
std::int32_t StrToInt(std::string_view text);
std::int64_t StrToInt64(std::string_view text);

// Defaulting forms.
std::int32_t StrToIntDef(std::string_view text, std::int32_t fallback);
std::int64_t StrToInt64Def(std::string_view text, std::int64_t fallback);

// The conversion error for `text`, with the run-time's message.
EConvertError NotAnIntegerError(std::string_view text);
