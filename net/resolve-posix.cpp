/*
 * Asks getaddrinfo for the stream addresses of a name and returns their numeric texts, mapping
 * failures onto the lookup numbers.
 */
#include <netdb.h>
#include <sys/socket.h>

#include "net/resolve.h"
#include "net/socket_errors-posix.h"
#include "net/socket_errors.h"
#include "net/socket_handle.h"

std::int32_t SystemHostLookup(const std::string& name, TAddressFamily family,
                              std::vector<std::string>& addresses) {
  addrinfo hints{};
  hints.ai_family = family == TAddressFamily::IPv4   ? AF_INET
                    : family == TAddressFamily::IPv6 ? AF_INET6
                                                     : AF_UNSPEC;
  // Stream-only hints keep each address from coming back once per socket type.
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  const int result = ::getaddrinfo(name.c_str(), nullptr, &hints, &found);
  if (result != 0)
    return LookupErrorFromSystem(result);
  for (const addrinfo* entry = found; entry != nullptr; entry = entry->ai_next) {
    TSocketAddress address;
    // Records of other families fail AddressFromSystem and are skipped; when none is left the call
    // reports host not found.
    if (AddressFromSystem(entry->ai_addr, entry->ai_addrlen, address))
      addresses.push_back(AddressText(address));
  }
  ::freeaddrinfo(found);
  return addresses.empty() ? kWsaHostNotFound : 0;
}
