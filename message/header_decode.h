#pragma once

#include <string>
#include <string_view>

// Decodes the first "=?charset?letter?text?=" word of a header value whose
// charset begins with ISO; any other value comes back unchanged. Text before
// the word is dropped and text after it is decoded along with it. "Q" words
// raise EConvertError for an "=" followed by two characters that are not both
// hexadecimal digits;
// other letters decode as base 64 and never fail. ISO-2022-JP words are
// converted to code page 932.
std::string DecodeHeaderText(std::string_view value);

// The two decoding paths on their own, for the text after the third "?".
std::string DecodeQuotedWord(std::string_view encoded);
std::string DecodeBase64Word(std::string_view encoded);
