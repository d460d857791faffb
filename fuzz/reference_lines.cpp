/*
 * Line splitting, blank trimming and case handling that know about code page 932 double-byte
 * characters, used by the other reference files. RefReadLines builds on SplitAtLf, and the case
 * functions and RefSameTextNoCase step over trail bytes using RefIsLeadByte.
 */
#include "fuzz/reference_lines.h"

std::vector<std::string> SplitAtLf(std::string_view text) {
  std::vector<std::string> pieces;
  for (;;) {
    const std::size_t end = text.find('\n');
    std::string piece(text.substr(0, end));
    if (end == std::string_view::npos) {
      pieces.push_back(std::move(piece));
      return pieces;
    }
    // Only one CR before each LF is removed; the last piece keeps any CR it has.
    if (!piece.empty() && piece.back() == '\r') {
      piece.pop_back();
    }
    pieces.push_back(std::move(piece));
    text.remove_prefix(end + 1);
  }
}

std::vector<std::string> RefReadLines(std::string_view wire) {
  std::vector<std::string> lines = SplitAtLf(wire);
  // A piece the stream ended inside reads as one empty line.
  if (lines.back().empty()) {
    lines.pop_back();
  } else {
    lines.back().clear();
  }
  return lines;
}

std::string RefTrim(std::string_view s) {
  auto blank = [](char c) { return static_cast<unsigned char>(c) <= 32; };
  while (!s.empty() && blank(s.front())) {
    s.remove_prefix(1);
  }
  while (!s.empty() && blank(s.back())) {
    s.remove_suffix(1);
  }
  return std::string(s);
}

namespace {

std::string FoldLetters(std::string_view s, char first, char last,
                        char target) {
  std::string out(s);
  for (std::size_t i = 0; i < out.size(); ++i) {
    // The trail byte is never folded, even when it falls in the letter range.
    if (RefIsLeadByte(out[i])) {
      ++i;
    } else if (out[i] >= first && out[i] <= last) {
      out[i] = static_cast<char>(out[i] - first + target);
    }
  }
  return out;
}

}  // namespace

std::string RefUpperCase(std::string_view s) {
  return FoldLetters(s, 'a', 'z', 'A');
}

std::string RefLowerCase(std::string_view s) {
  return FoldLetters(s, 'A', 'Z', 'a');
}

bool RefSameTextNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) {
    return false;
  }
  for (std::size_t i = 0; i < a.size(); ++i) {
    // Lead bytes are taken from `a` only; the pair must then match `b` exactly.
    if (RefIsLeadByte(a[i])) {
      if (a.substr(i, 2) != b.substr(i, 2)) {
        return false;
      }
      ++i;
    } else if (RefUpperCase(a.substr(i, 1)) != RefUpperCase(b.substr(i, 1))) {
      return false;
    }
  }
  return true;
}

bool RefIsLeadByte(char c) {
  const auto u = static_cast<unsigned char>(c);
  return (u >= 0x81 && u <= 0x9F) || (u >= 0xE0 && u <= 0xFC);
}

bool IsAscii(std::string_view s) {
  for (char c : s) {
    if (static_cast<unsigned char>(c) >= 0x80) {
      return false;
    }
  }
  return true;
}
