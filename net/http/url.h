#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Where an HTTPS request goes: the server and the request target.
struct THttpsUrl {
  std::string Host;
  std::int32_t Port = 443;
  // The path and query as the request line carries them ("/" at least).
  std::string Target;
};

// Reads "https://host[:port][/path][?query][#fragment]" (the scheme in any
// letter case; the fragment is dropped). False, leaving `url` as it was,
// for any other scheme (plain "http" included: a secret must never travel
// unencrypted), user information before the host, a bracketed address, a
// port outside 1-65535, an empty host, or a byte that cannot stand in a
// request line (blanks and control bytes).
bool ParseHttpsUrl(std::string_view text, THttpsUrl& url);

// The Host header's value for `url`: the host, with ":port" unless it is
// 443.
std::string HostHeader(const THttpsUrl& url);
