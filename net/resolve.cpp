#include "net/resolve.h"

#include <string_view>
#include <utility>

#include "core/convert.h"
#include "core/text.h"
#include "net/exceptions.h"

namespace {
THostLookup& ActiveLookup() {
  static THostLookup lookup;
  return lookup;
}

// Cuts the text up to the next "." (all of it when there is none).
std::string_view NextField(std::string_view& rest) {
  const std::size_t dot = rest.find('.');
  std::string_view field = rest.substr(0, dot);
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

THostLookup SetHostLookup(THostLookup lookup) {
  return std::exchange(ActiveLookup(), std::move(lookup));
}

std::string ResolveHostAddress(const std::string& host) {
  if (SameTextNoCase(host, "LOCALHOST"))
    return "127.0.0.1";
  if (IsNumericAddress(host))
    return host;
  std::string address;
  const THostLookup& lookup = ActiveLookup();
  const std::int32_t error =
      lookup ? lookup(host, address) : SystemHostLookup(host, address);
  if (error != 0)
    throw EIdSocketError(error);
  return address;
}
