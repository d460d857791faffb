/*
 * Parses IPv4 and IPv6 text into bytes, writes bytes back as text, and orders a name's addresses
 * for connecting. IPv6 text is split once at its only "::", each side read by ParseGroups, and the
 * two sides placed at the front and back of a zeroed 16-byte array.
 */
#include "net/address.h"

#include <cstring>

#include "core/convert.h"

namespace {

// Cuts the text up to the next "." (all of it when there is none).
std::string_view NextField(std::string_view& rest) {
  const std::size_t dot = rest.find('.');
  std::string_view field = rest.substr(0, dot);
  // When no dot is left the whole rest is the field and rest becomes empty, so a later call yields
  // an empty field, which ToOctet refuses.
  rest =
      dot == std::string_view::npos ? std::string_view() : rest.substr(dot + 1);
  return field;
}

bool ToOctet(std::string_view field, unsigned char& octet) {
  std::int32_t value = 0;
  if (field.empty() || !TryStrToInt(field, value) || value < 0 || value > 255) {
    return false;
  }
  octet = static_cast<unsigned char>(value);
  return true;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9')
    return c - '0';
  if (c >= 'a' && c <= 'f')
    return c - 'a' + 10;
  if (c >= 'A' && c <= 'F')
    return c - 'A' + 10;
  return -1;
}

// The dotted tail of an IPv6 address: strictly four decimal fields.
bool ParseDottedTail(std::string_view text, unsigned char* bytes) {
  for (int i = 0; i < 4; ++i) {
    const std::size_t dot = i < 3 ? text.find('.') : text.size();
    // Each field needs one to three digits; the fourth runs to the end of the text, so "1.2.3.4.5"
    // fails on its fourth field "4.5".
    if (dot == std::string_view::npos || dot == 0 || dot > 3)
      return false;
    int value = 0;
    for (char c : text.substr(0, dot)) {
      if (c < '0' || c > '9')
        return false;
      value = value * 10 + (c - '0');
    }
    if (value > 255)
      return false;
    bytes[i] = static_cast<unsigned char>(value);
    text = i < 3 ? text.substr(dot + 1) : std::string_view();
  }
  return true;
}

// Reads the colon-separated groups of one side of "::" into `bytes`, two
// bytes a group; `dotted_tail` lets the last group be a dotted address.
// Returns the number of bytes read, or -1.
int ParseGroups(std::string_view part, bool dotted_tail, unsigned char* bytes,
                int room) {
  if (part.empty())
    return 0;
  int filled = 0;
  for (;;) {
    const std::size_t colon = part.find(':');
    const std::string_view group = part.substr(0, colon);
    const bool last = colon == std::string_view::npos;
    // Only the final group of a side may be dotted, and only when it contains a dot; it fills four
    // bytes, the width of two groups.
    if (last && dotted_tail && group.find('.') != std::string_view::npos) {
      if (filled + 4 > room || !ParseDottedTail(group, bytes + filled))
        return -1;
      return filled + 4;
    }
    // A group holds one to four hex digits, so value stays within 16 bits; room stops a side from
    // reading more bytes than its share.
    if (group.empty() || group.size() > 4 || filled + 2 > room)
      return -1;
    int value = 0;
    for (char c : group) {
      const int digit = HexDigit(c);
      if (digit < 0)
        return -1;
      value = value * 16 + digit;
    }
    bytes[filled] = static_cast<unsigned char>(value >> 8);
    bytes[filled + 1] = static_cast<unsigned char>(value & 0xFF);
    filled += 2;
    if (last)
      return filled;
    part = part.substr(colon + 1);
  }
}

}  // namespace

bool ParseNumericAddress(const std::string& text, unsigned char (&bytes)[4]) {
  std::string_view rest = text;
  for (int i = 0; i < 3; ++i) {
    if (!ToOctet(NextField(rest), bytes[i]))
      return false;
  }
  return ToOctet(rest, bytes[3]);
}

bool IsNumericAddress(const std::string& text) {
  unsigned char bytes[4];
  return ParseNumericAddress(text, bytes);
}

bool ParseIPv6Address(std::string_view text, unsigned char (&bytes)[16]) {
  unsigned char head[16] = {};
  unsigned char tail[16] = {};
  const std::size_t gap = text.find("::");
  if (gap == std::string_view::npos) {
    if (ParseGroups(text, true, head, 16) != 16)
      return false;
    std::memcpy(bytes, head, 16);
    return true;
  }
  // A second "::" anywhere after the first, including the overlapping one in ":::", is refused.
  if (text.find("::", gap + 1) != std::string_view::npos)
    return false;
  const std::string_view before = text.substr(0, gap);
  const std::string_view after = text.substr(gap + 2);
  // "::" stands for at least one zero group.
  const int head_size = ParseGroups(before, false, head, 14);
  if (head_size < 0)
    return false;
  const int tail_size = ParseGroups(after, true, tail, 14 - head_size);
  if (tail_size < 0)
    return false;
  std::memset(bytes, 0, 16);
  std::memcpy(bytes, head, static_cast<std::size_t>(head_size));
  std::memcpy(bytes + 16 - tail_size, tail, static_cast<std::size_t>(tail_size));
  return true;
}

bool IPv6LiteralOf(std::string_view text, std::string& inside) {
  if (text.size() >= 2 && text.front() == '[' && text.back() == ']')
    text = text.substr(1, text.size() - 2);
  unsigned char bytes[16];
  if (!ParseIPv6Address(text, bytes))
    return false;
  inside = std::string(text);
  return true;
}

bool FillAddress(const std::string& address, TAddressFamily family,
                 std::uint16_t port, TSocketAddress& out) {
  // out is reset first, so a false return leaves zero bytes with only the port set; an empty text
  // with Any yields 0.0.0.0.
  out = TSocketAddress{};
  out.Port = port;
  if (address.empty()) {
    out.Family = family == TAddressFamily::IPv6 ? TAddressFamily::IPv6
                                                : TAddressFamily::IPv4;
    return true;
  }
  unsigned char ipv4[4];
  if (family != TAddressFamily::IPv6 && ParseNumericAddress(address, ipv4)) {
    out.Family = TAddressFamily::IPv4;
    std::memcpy(out.Bytes, ipv4, sizeof ipv4);
    return true;
  }
  if (family != TAddressFamily::IPv4 && ParseIPv6Address(address, out.Bytes)) {
    out.Family = TAddressFamily::IPv6;
    return true;
  }
  return false;
}

std::string AddressText(const TSocketAddress& address) {
  const unsigned char* b = address.Bytes;
  if (address.Family != TAddressFamily::IPv6) {
    return std::to_string(b[0]) + "." + std::to_string(b[1]) + "." +
           std::to_string(b[2]) + "." + std::to_string(b[3]);
  }
  int groups[8];
  for (int i = 0; i < 8; ++i) groups[i] = b[2 * i] << 8 | b[2 * i + 1];
  int best_start = -1;
  // A run must be longer than best_length to win, so a lone zero group is never shortened and the
  // first of equal runs is kept. Example 2001:db8:0:0:1:0:0:0: the run of three at group 5 beats
  // the run of two, giving "2001:db8:0:0:1::".
  int best_length = 1;  // a single zero group is written as "0"
  for (int i = 0; i < 8;) {
    if (groups[i] != 0) {
      ++i;
      continue;
    }
    int end = i;
    while (end < 8 && groups[end] == 0) ++end;
    if (end - i > best_length) {
      best_start = i;
      best_length = end - i;
    }
    i = end;
  }
  static const char kHex[] = "0123456789abcdef";
  std::string text;
  for (int i = 0; i < 8; ++i) {
    if (i == best_start) {
      text += "::";
      i += best_length - 1;
      continue;
    }
    // A colon is added only after a group, never right after "::", so the loopback address prints
    // as "::1".
    if (!text.empty() && text.back() != ':')
      text += ':';
    bool started = false;
    for (int shift = 12; shift >= 0; shift -= 4) {
      const int digit = groups[i] >> shift & 0xF;
      // Leading zero digits are skipped, but the last digit is always written, so a zero group
      // prints as "0".
      if (digit != 0 || started || shift == 0) {
        text += kHex[digit];
        started = true;
      }
    }
  }
  return text;
}

std::vector<TSocketAddress> ConnectOrder(
    const std::vector<TSocketAddress>& found, TAddressFamily family) {
  std::vector<TSocketAddress> order;
  const auto same = [](const TSocketAddress& a, const TSocketAddress& b) {
    return a.Family == b.Family && a.Port == b.Port &&
           std::memcmp(a.Bytes, b.Bytes, sizeof a.Bytes) == 0;
  };
  for (TAddressFamily pass : {TAddressFamily::IPv4, TAddressFamily::IPv6}) {
    if (family != TAddressFamily::Any && family != pass)
      continue;
    for (const TSocketAddress& address : found) {
      if (address.Family != pass)
        continue;
      bool seen = false;
      // An entry is a duplicate only when family, bytes and port all match; the same address with
      // two ports is kept twice.
      for (const TSocketAddress& taken : order) seen = seen || same(taken, address);
      if (!seen)
        order.push_back(address);
    }
  }
  return order;
}
