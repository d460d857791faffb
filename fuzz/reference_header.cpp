/*
 * Reference versions of the header rules: finding a header by name, joining its continuation
 * lines, splitting comma lists, splitting an address from a display name, the priority number, and
 * decoding "=?ISO" encoded words (Q, base64, then JIS to code page 932). Name matching and case
 * folding come from reference_lines, and numbers come from RefConvert. These functions share no
 * state; RefValueOf depends on RefFindName and NameEnd agreeing on where a name ends.
 */
#include "fuzz/reference_header.h"

#include <optional>

#include "fuzz/reference_convert.h"
#include "fuzz/reference_lines.h"

namespace {

bool IsBlankByte(char c) { return static_cast<unsigned char>(c) <= 32; }

std::string TrimLeft(std::string_view s) {
  while (!s.empty() && IsBlankByte(s.front())) {
    s.remove_prefix(1);
  }
  return std::string(s);
}

// The byte after a lead byte is skipped without being examined. A lead byte in the last position
// just ends the loop.
std::optional<std::size_t> NameEnd(std::string_view line) {
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (RefIsLeadByte(line[i])) {
      ++i;
    } else if (line[i] == ':') {
      return i;
    }
  }
  return std::nullopt;
}

// The value of line `index`, whose own part is `value`.
std::string JoinedValue(const std::vector<std::string>& lines,
                        std::size_t index, std::string value) {
  for (std::size_t j = index + 1; j < lines.size(); ++j) {
    const std::string& next = lines[j];
    // Only a line that starts with a space or tab continues the header. An empty line or any other
    // first byte ends the value.
    if (next.empty() || (next[0] != ' ' && next[0] != '\t')) {
      break;
    }
    // A space goes in only when none is already there: "a" followed by "  b" gives "a b", and "a "
    // followed by "b" keeps its own space.
    if (!value.empty() && value.back() != ' ' && value.back() != '\t') {
      value += ' ';
    }
    value += TrimLeft(next);
  }
  // Leading blanks are removed; trailing blanks of the last piece are kept.
  return TrimLeft(value);
}

std::string_view AfterQuestionMark(std::string_view s) {
  const std::size_t at = s.find('?');
  return at == std::string_view::npos ? s : s.substr(at + 1);
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') {
    return c - '0';
  }
  if (c >= 'a' && c <= 'f') {
    return c - 'a' + 10;
  }
  if (c >= 'A' && c <= 'F') {
    return c - 'A' + 10;
  }
  return -1;
}

unsigned Sextet(char c) {
  static constexpr std::string_view kAlphabet =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  // '\0' maps to 64 and any other byte outside the alphabet, '=' included, maps to 0. The byte
  // casts below keep only the low 8 bits.
  if (c == '\0') {
    return 64;
  }
  const std::size_t at = kAlphabet.find(c);
  return at == std::string_view::npos ? 0 : static_cast<unsigned>(at);
}

}  // namespace

int RefFindName(const std::vector<std::string>& lines, std::string_view name) {
  for (std::size_t i = 0; i < lines.size(); ++i) {
    // A line without ":" has the empty name.
    const std::size_t end = NameEnd(lines[i]).value_or(0);
    if (RefSameTextNoCase(std::string_view(lines[i]).substr(0, end), name)) {
      return static_cast<int>(i);
    }
  }
  return -1;
}

std::string RefValueOf(const std::vector<std::string>& lines,
                       std::string_view name) {
  const int index = RefFindName(lines, name);
  if (index < 0) {
    return std::string();
  }
  const auto at = static_cast<std::size_t>(index);
  const std::optional<std::size_t> colon = NameEnd(lines[at]);
  // Only the empty name finds a line without ":"; it has no own part.
  return JoinedValue(lines, at,
                     colon ? lines[at].substr(*colon + 1) : std::string());
}

std::vector<std::string> RefCommaPieces(std::string_view text) {
  std::vector<std::string> pieces;
  std::string piece;
  int quotes = 0;
  auto flush = [&] {
    std::string trimmed = RefTrim(piece);
    if (!trimmed.empty()) {
      pieces.push_back(std::move(trimmed));
    }
    piece.clear();
    quotes = 0;
  };
  for (char c : text) {
    // Inside one open quote a comma belongs to the piece. With `"a,b", c` the first comma comes at
    // quotes==1 and is kept, the second comes at quotes==2 and cuts. An odd count above one cuts
    // too.
    if (c == ',' && quotes != 1) {
      flush();
      continue;
    }
    if (c == '"') {
      ++quotes;
    }
    piece += c;
  }
  flush();
  return pieces;
}

RefAddress RefParseAddress(std::string_view value) {
  RefAddress out;
  // The text must end in '>' or ')'. The first matching opener is used, and the closing character
  // is dropped. If no opener is found, both fields stay empty.
  const bool angle = value.ends_with('>');
  if (angle || value.ends_with(')')) {
    const std::size_t open = value.find(angle ? '<' : '(');
    if (open != std::string_view::npos) {
      std::string inside =
          RefTrim(value.substr(open + 1, value.size() - open - 2));
      std::string before = RefTrim(value.substr(0, open));
      out.address = angle ? inside : before;
      out.name = angle ? before : inside;
    }
  } else {
    out.address = std::string(value);
  }
  // Peels repeatedly, so `'"x"'` becomes x. A one-character name is left alone.
  while (out.name.size() > 1 && out.name.front() == out.name.back() &&
         (out.name.front() == '"' || out.name.front() == '\'')) {
    out.name = out.name.substr(1, out.name.size() - 2);
  }
  return out;
}

std::uint8_t RefPriority(std::string_view value) {
  const std::string lower = RefLowerCase(value);
  // These are substring matches, so "non-urgent" also gives 1, because "urgent" is tested first.
  if (lower.find("urgent") != std::string::npos) {
    return 1;
  }
  if (lower.find("non-priority") != std::string::npos) {
    return 3;
  }
  const std::string trimmed = RefTrim(value);
  // Only the first space-separated word is converted: "2 (High)" gives 1, and no usable number
  // gives 3-1=2. "0" gives -1, which is kept as 255.
  const std::string first = RefTrim(trimmed.substr(0, trimmed.find(' ')));
  const std::int64_t number = RefConvert(first, 32).value_or(3);
  return static_cast<std::uint8_t>(number - 1);
}

RefDecoded RefDecodeQ(std::string_view encoded) {
  RefDecoded out;
  std::size_t i = 0;
  while (i < encoded.size()) {
    const char c = encoded[i];
    if (c == '=') {
      // Fewer than two bytes after "=" is the open case; the caller does not compare it.
      if (encoded.size() - i < 3) {
        return {RefDecoded::kOpen, {}};
      }
      const int high = HexDigit(encoded[i + 1]);
      const int low = HexDigit(encoded[i + 2]);
      if (high < 0 || low < 0) {
        return {RefDecoded::kConvertError,
                std::string(encoded.substr(i + 1, 2))};
      }
      out.text += static_cast<char>(high * 16 + low);
      i += 3;
    } else {
      out.text += c == '_' ? ' ' : c;
      ++i;
    }
    // The "?=" check comes only after a byte has been decoded, so "a_b=41?=x" gives "a bA", while
    // a leading "?=" is decoded as text up to the next "?=".
    if (encoded.substr(i).starts_with("?=")) {
      break;
    }
  }
  return out;
}

std::string RefDecodeBase64(std::string_view encoded) {
  std::string out;
  // Each group of four always gives three bytes and a remainder under four is dropped. "QQ=="
  // gives 'A' and two zero bytes.
  for (; encoded.size() >= 4; encoded.remove_prefix(4)) {
    const unsigned w = Sextet(encoded[0]);
    const unsigned x = Sextet(encoded[1]);
    const unsigned y = Sextet(encoded[2]);
    const unsigned z = Sextet(encoded[3]);
    out += static_cast<char>(static_cast<std::uint8_t>((w << 2) | (x >> 4)));
    out += static_cast<char>(static_cast<std::uint8_t>((x << 4) | (y >> 2)));
    out += static_cast<char>(static_cast<std::uint8_t>((y << 6) | z));
  }
  return out;
}

std::string RefJisToShiftJis(std::string_view jis) {
  std::string out;
  bool two_byte = false;
  std::size_t i = 0;
  while (i < jis.size()) {
    if (jis[i] == '\x1b') {
      if (jis.size() - i >= 3) {
        const std::string_view pair = jis.substr(i + 1, 2);
        // ESC "$B" switches to two-byte mode and ESC "(B" switches back. Any other pair keeps the
        // mode, and all three bytes are dropped.
        two_byte = pair == "$B" ? true : pair == "(B" ? false : two_byte;
        i += 3;
      } else {
        ++i;
      }
    } else if (!two_byte) {
      out += jis[i++];
    } else if (i + 1 < jis.size()) {
      const unsigned j1 = static_cast<std::uint8_t>(jis[i]);
      const unsigned j2 = static_cast<std::uint8_t>(jis[i + 1]);
      // Example: 0x30 0x21 gives first (0x31>>1)+0x70=0x88, and because 0x30 is even, second
      // 0x21+0x7E=0x9F.
      const unsigned first = ((j1 + 1) >> 1) + (j1 < 0x5F ? 0x70 : 0xB0);
      const unsigned second =
          j1 % 2 == 0 ? j2 + 0x7E : j2 + (j2 >= 0x60 ? 0x20 : 0x1F);
      out += static_cast<char>(static_cast<std::uint8_t>(first));
      out += static_cast<char>(static_cast<std::uint8_t>(second));
      i += 2;
    } else {
      // An odd last byte in two-byte mode is dropped.
      ++i;
    }
  }
  return out;
}

RefDecoded RefDecodeHeaderText(std::string_view value) {
  // Any "=?ISO", in any case and anywhere in the value, triggers decoding; otherwise the value is
  // returned unchanged.
  if (RefUpperCase(value).find("=?ISO") == std::string::npos) {
    return {RefDecoded::kText, std::string(value)};
  }
  // Parsing starts at the value's first "?", so text before "=?" is ignored.
  // "=?iso-8859-1?q?a_b?=" gives charset "iso-8859-1", letter "q" and rest "a_b?=", which decodes
  // to "a b".
  std::string_view rest = AfterQuestionMark(value);
  const std::size_t charset_end = rest.find('?');
  const std::string_view charset = charset_end == std::string_view::npos
                                       ? std::string_view()
                                       : rest.substr(0, charset_end);
  rest = AfterQuestionMark(rest);
  const std::string_view letter = rest.substr(0, 1);
  rest = AfterQuestionMark(rest);
  // Any letter other than Q or q is read as base64.
  RefDecoded decoded =
      RefSameTextNoCase(letter, "Q")
          ? RefDecodeQ(rest)
          : RefDecoded{RefDecoded::kText, RefDecodeBase64(rest)};
  if (decoded.kind == RefDecoded::kText &&
      RefSameTextNoCase(charset, "ISO-2022-JP")) {
    decoded.text = RefJisToShiftJis(decoded.text);
  }
  return decoded;
}
