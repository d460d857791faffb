/*
 * Walks the ISO-2022-JP bytes with one mode flag. Outside two-byte mode, bytes are copied as they
 * are; inside it, each byte pair is mapped arithmetically to a code page 932 pair.
 */
#include "message/jis.h"

namespace {

constexpr char kEscape = 27;

// The JIS X 0208 row/cell pair as a code page 932 pair.
void AppendShiftJisPair(unsigned char j1, unsigned char j2, std::string& out) {
  // Example: j1 = 0x30 and j2 = 0x21 give lead (0x31 >> 1) + 0x70 = 0x88; j1 is even, so trail =
  // 0x21 + 0x7E = 0x9F.
  const unsigned lead = ((j1 + 1u) >> 1) + (j1 < 0x5F ? 0x70u : 0xB0u);
  unsigned trail;
  if (j1 % 2 == 0) {
    trail = j2 + 0x7Eu;
  } else {
    trail = j2 + (j2 >= 0x60 ? 0x20u : 0x1Fu);
  }
  out += static_cast<char>(lead & 0xFF);
  out += static_cast<char>(trail & 0xFF);
}

}  // namespace

std::string JisToShiftJis(std::string_view jis) {
  std::string out;
  out.reserve(jis.size());
  bool two_byte = false;
  std::size_t i = 0;
  while (i < jis.size()) {
    const std::size_t left = jis.size() - i;
    if (jis[i] == kEscape) {
      // An escape needs two more bytes. Any other three-byte escape is skipped without changing
      // the mode, and a lone escape near the end is dropped.
      if (left >= 3) {
        const std::string_view pair = jis.substr(i + 1, 2);
        if (pair == "$B")
          two_byte = true;
        if (pair == "(B")
          two_byte = false;
        i += 3;
      } else {
        ++i;
      }
    } else if (!two_byte) {
      out += jis[i++];
    } else if (left >= 2) {
      AppendShiftJisPair(static_cast<unsigned char>(jis[i]),
                         static_cast<unsigned char>(jis[i + 1]), out);
      i += 2;
    } else {
      ++i;  // half a character at the end
    }
  }
  return out;
}
