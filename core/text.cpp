#include "core/text.h"

#include <cstring>

std::string_view TrimLeftView(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size() && IsBlank(s[i])) ++i;
  return s.substr(i);
}

std::string_view TrimRightView(std::string_view s) {
  std::size_t n = s.size();
  while (n > 0 && IsBlank(s[n - 1])) --n;
  return s.substr(0, n);
}

std::string_view TrimView(std::string_view s) {
  return TrimRightView(TrimLeftView(s));
}

namespace {

// Maps ASCII letters in [from, to] by `delta`, stepping over double-byte
// characters so their trail bytes keep their values.
std::string MapAsciiLetters(std::string_view s, char from, char to, int delta) {
  std::string out(s);
  for (std::size_t i = 0; i < out.size(); ++i) {
    if (IsLeadByte(out[i])) {
      ++i;
    } else if (out[i] >= from && out[i] <= to) {
      out[i] = static_cast<char>(out[i] + delta);
    }
  }
  return out;
}

char FoldAscii(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
}

// True when byte offset `pos` starts a character of `s`.
bool OnCharBoundary(std::string_view s, std::size_t pos) {
  std::size_t i = 0;
  while (i < pos) i += IsLeadByte(s[i]) ? 2 : 1;
  return i == pos;
}

}  // namespace

std::string UpperCase(std::string_view s) {
  return MapAsciiLetters(s, 'a', 'z', -32);
}
std::string LowerCase(std::string_view s) {
  return MapAsciiLetters(s, 'A', 'Z', 32);
}

bool SameTextNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size())
    return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (IsLeadByte(a[i])) {
      // A double-byte character compares exactly, both bytes.
      if (a[i] != b[i] || (i + 1 < a.size() && a[i + 1] != b[i + 1]))
        return false;
      ++i;
    } else if (FoldAscii(a[i]) != FoldAscii(b[i])) {
      return false;
    }
  }
  return true;
}

std::size_t FindBytes(std::string_view sub, std::string_view s) {
  if (sub.empty())
    return 0;
  const std::size_t pos = s.find(sub);
  return pos == std::string_view::npos ? 0 : pos + 1;
}

namespace {

// FindSubstring for a single byte that cannot start a double-byte
// character: a match on a character boundary is a whole match.
std::size_t FindSingleByte(char c, std::string_view s) {
  std::size_t i = 0;
  while (i < s.size()) {
    if (s[i] == c)
      return i + 1;
    i += IsLeadByte(s[i]) ? 2 : 1;
  }
  return 0;
}

}  // namespace

std::size_t FindSubstring(std::string_view sub, std::string_view s) {
  if (sub.empty() || sub.size() > s.size())
    return 0;
  if (sub.size() == 1 && !IsLeadByte(sub[0]))
    return FindSingleByte(sub[0], s);
  // Walk character by character so a match can only start on a boundary;
  // a match must also not end on the lead byte of a character it splits.
  std::size_t i = 0;
  while (i + sub.size() <= s.size()) {
    if (std::memcmp(s.data() + i, sub.data(), sub.size()) == 0) {
      const std::size_t end = i + sub.size();
      if (end == s.size() || OnCharBoundary(s.substr(i), sub.size()))
        return i + 1;
    }
    i += IsLeadByte(s[i]) ? 2 : 1;
  }
  return 0;
}
