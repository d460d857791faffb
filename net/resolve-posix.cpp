#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include "net/resolve.h"
#include "net/socket_errors-posix.h"
#include "net/socket_errors.h"

std::int32_t SystemHostLookup(const std::string& name, std::string& address) {
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  const int result = ::getaddrinfo(name.c_str(), nullptr, &hints, &found);
  if (result != 0)
    return LookupErrorFromSystem(result);
  if (found == nullptr)
    return kWsaHostNotFound;
  const auto* ipv4 = reinterpret_cast<const sockaddr_in*>(found->ai_addr);
  char text[INET_ADDRSTRLEN] = {};
  ::inet_ntop(AF_INET, &ipv4->sin_addr, text, sizeof text);
  ::freeaddrinfo(found);
  address = text;
  return 0;
}
