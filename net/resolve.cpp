/*
 * Turns a host into the list of addresses to try. Literals are taken as they are, and other names
 * go to the installed lookup or to the system one; the answer is then parsed, put in connect order
 * and written back as text.
 */
#include "net/resolve.h"

#include <utility>

#include "core/text.h"
#include "net/exceptions.h"
#include "net/socket_errors.h"

namespace {
THostLookup& ActiveLookup() {
  // Created on first use and shared by SetHostLookup and ResolveHostAddresses; an empty function
  // means the system lookup is used.
  static THostLookup lookup;
  return lookup;
}

// The literal forms that need no lookup; false for a name.
bool LiteralAddress(const std::string& host, TAddressFamily family,
                    std::string& address) {
  if (SameTextNoCase(host, "LOCALHOST")) {
    address = family == TAddressFamily::IPv6 ? "::1" : "127.0.0.1";
    return true;
  }
  if (IsNumericAddress(host)) {
    address = host;
    return true;
  }
  return IPv6LiteralOf(host, address);
}
}  // namespace

THostLookup SetHostLookup(THostLookup lookup) {
  return std::exchange(ActiveLookup(), std::move(lookup));
}

std::vector<std::string> ResolveHostAddresses(const std::string& host,
                                              TAddressFamily family) {
  std::vector<std::string> found;
  std::string literal;
  if (LiteralAddress(host, family, literal)) {
    found.push_back(literal);
  } else {
    const THostLookup& lookup = ActiveLookup();
    const std::int32_t error = lookup ? lookup(host, found)
                                      : SystemHostLookup(host, family, found);
    if (error != 0)
      throw EIdSocketError(error);
  }
  std::vector<TSocketAddress> parsed;
  for (const std::string& text : found) {
    TSocketAddress address;
    // Texts from the lookup that FillAddress cannot read are dropped; if nothing survives the
    // ordering, 11001 is raised below.
    if (FillAddress(text, TAddressFamily::Any, 0, address))
      parsed.push_back(address);
  }
  std::vector<std::string> ordered;
  for (const TSocketAddress& address : ConnectOrder(parsed, family)) {
    ordered.push_back(AddressText(address));
  }
  if (ordered.empty())
    throw EIdSocketError(kWsaHostNotFound);
  return ordered;
}
