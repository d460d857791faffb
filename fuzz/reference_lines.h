#pragma once

#include <string>
#include <string_view>
#include <vector>

// `text` cut at every LF, one CR before each cut dropped; the piece after
// the last LF is the last element, empty when `text` ends with LF.
std::vector<std::string> SplitAtLf(std::string_view text);

// The lines a line reader gets from a stream that ends after `wire`, in
// order: each complete line without its LF and without one CR before it;
// a trailing piece without LF reads as one empty line. A read after them
// finds the connection closed.
std::vector<std::string> RefReadLines(std::string_view wire);

// `s` without the bytes 0-32 at both ends.
std::string RefTrim(std::string_view s);

// ASCII letters folded to upper or lower case, except the second byte of a
// code page 932 double-byte character; every other byte kept.
std::string RefUpperCase(std::string_view s);
std::string RefLowerCase(std::string_view s);

// True when `a` and `b` are equal with the case of ASCII letters ignored; a
// code page 932 double-byte character compares as its two exact bytes.
bool RefSameTextNoCase(std::string_view a, std::string_view b);

// First byte of a code page 932 double-byte character.
bool RefIsLeadByte(char c);

// True when every byte is below 0x80, where case folding and searching need
// no knowledge of double-byte characters.
bool IsAscii(std::string_view s);
