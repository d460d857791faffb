#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Header processing written out plainly from its rules, as the header fuzz
// target's yardstick.

// Index of the first line whose name (the text before its first ":"
// outside a double-byte character) equals `name` without regard to case;
// -1 when none does.
int RefFindName(const std::vector<std::string>& lines, std::string_view name);

// The value of header `name` in `lines`: from the line RefFindName gives,
// the text after its first ":", the following
// continuation lines joined in, leading blanks removed. Empty when absent.
std::string RefValueOf(const std::vector<std::string>& lines,
                       std::string_view name);

// The pieces of a comma list: cut at each comma unless exactly one double
// quote has been seen in the piece so far, trimmed, empty pieces dropped.
std::vector<std::string> RefCommaPieces(std::string_view text);

struct RefAddress {
  std::string address;
  std::string name;
};
// 'Name <Address>', 'Address (Name)' or a bare address, with matching
// quotes around the name peeled off.
RefAddress RefParseAddress(std::string_view value);

// The priority byte: "urgent" 1, "non-priority" 3, else the leading number
// minus 1 (3 when there is none), kept to its low byte.
std::uint8_t RefPriority(std::string_view value);

// What a decoding gives: a text, the conversion error for a bad "=XY" of a
// "Q" word, or nothing to compare where the rules leave the result open
// (an "=" with fewer than two characters after it).
struct RefDecoded {
  enum Kind { kText, kConvertError, kOpen };
  Kind kind = kText;
  std::string text;  // the text, or the two characters after the bad "="
};

RefDecoded RefDecodeQ(std::string_view encoded);
std::string RefDecodeBase64(std::string_view encoded);
std::string RefJisToShiftJis(std::string_view jis);
RefDecoded RefDecodeHeaderText(std::string_view value);
