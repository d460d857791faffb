#pragma once

#include <string>
#include <string_view>

// Converts ISO-2022-JP bytes (escape sequences "$B" into and "(B" out of
// two-byte mode) to code page 932. Unknown escapes and stray bytes never fail.
std::string JisToShiftJis(std::string_view jis);
