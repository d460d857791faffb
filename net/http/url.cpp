/*
 * Splits an https URL into host, port and request target, building the result in a local record
 * that is copied out only on success. HostHeader turns such a record back into a Host header
 * value.
 */
#include "net/http/url.h"

#include <algorithm>
#include <utility>

#include "core/text.h"

namespace {

constexpr std::string_view kScheme = "https://";

bool UsableInRequestLine(std::string_view text) {
  return std::none_of(text.begin(), text.end(), [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    // Bytes 0x00 to 0x20 (space included) and DEL are refused anywhere in the text, fragment
    // included.
    return byte <= 0x20 || byte == 0x7F;
  });
}

// "1" to "65535" in decimal digits only.
bool ParsePort(std::string_view text, std::int32_t& port) {
  // More than five digits is refused before the loop, so the value never passes 99999 and cannot
  // overflow.
  if (text.empty() || text.size() > 5)
    return false;
  std::int32_t value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9')
      return false;
    value = value * 10 + (c - '0');
  }
  if (value < 1 || value > 65535)
    return false;
  port = value;
  return true;
}

}  // namespace

bool ParseHttpsUrl(std::string_view text, THttpsUrl& url) {
  if (text.size() < kScheme.size() ||
      !SameTextNoCase(text.substr(0, kScheme.size()), kScheme) ||
      !UsableInRequestLine(text))
    return false;
  std::string_view rest = text.substr(kScheme.size());
  // The fragment is cut first, so a '/' or '?' inside it cannot end the authority.
  rest = rest.substr(0, rest.find('#'));
  const std::size_t authority_end = rest.find_first_of("/?");
  const std::string_view authority = rest.substr(0, authority_end);
  const std::string_view target =
      authority_end == std::string_view::npos ? std::string_view()
                                              : rest.substr(authority_end);
  if (authority.find_first_of("@[]") != std::string_view::npos)
    return false;
  THttpsUrl parsed;
  const std::size_t colon = authority.find(':');
  parsed.Host = std::string(authority.substr(0, colon));
  if (parsed.Host.empty())
    return false;
  if (colon != std::string_view::npos &&
      !ParsePort(authority.substr(colon + 1), parsed.Port))
    return false;
  if (target.empty() || target.front() == '?')
    parsed.Target.push_back('/');
  parsed.Target.append(target);
  url = std::move(parsed);
  return true;
}

std::string HostHeader(const THttpsUrl& url) {
  if (url.Port == 443)
    return url.Host;
  return url.Host + ":" + std::to_string(url.Port);
}
