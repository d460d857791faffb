#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "net/resolve.h"
#include "net/socket_handle.h"
#include "net/time_limit.h"

namespace {
bool FillAddress(const std::string& address, std::uint16_t port,
                 sockaddr_in& out) {
  out = sockaddr_in{};
  out.sin_family = AF_INET;
  out.sin_port = htons(port);
  if (address.empty()) {
    out.sin_addr.s_addr = htonl(INADDR_ANY);
    return true;
  }
  // The fields are read as the numeric-address test reads them.
  unsigned char bytes[4];
  if (!ParseNumericAddress(address, bytes)) {
    errno = EADDRNOTAVAIL;
    return false;
  }
  std::memcpy(&out.sin_addr, bytes, sizeof bytes);
  return true;
}

int Fd(TSocketId handle) { return static_cast<int>(handle); }

std::string DottedAddress(const sockaddr_in& address) {
  char text[INET_ADDRSTRLEN] = {};
  ::inet_ntop(AF_INET, &address.sin_addr, text, sizeof text);
  return text;
}
}  // namespace

TIdSocketHandle::~TIdSocketHandle() { CloseSocket(); }

bool TIdSocketHandle::Allocate() {
  const int handle = ::socket(AF_INET, SOCK_STREAM, 0);
  if (handle < 0)
    return false;
  Adopt(static_cast<TSocketId>(handle));
  return true;
}

void TIdSocketHandle::CloseSocket() {
  if (!allocated_)
    return;
  allocated_ = false;
  ::shutdown(Fd(handle_), SHUT_WR);
  ::close(Fd(handle_));
  Reset();
}

bool TIdSocketHandle::Bind(const std::string& address, std::uint16_t port) {
  sockaddr_in local;
  if (!FillAddress(address, port, local))
    return false;
  return ::bind(Fd(handle_), reinterpret_cast<const sockaddr*>(&local),
                sizeof local) == 0;
}

bool TIdSocketHandle::Connect(const std::string& address, std::uint16_t port) {
  sockaddr_in peer;
  if (!FillAddress(address, port, peer))
    return false;
  int result;
  do {
    result = ::connect(Fd(handle_), reinterpret_cast<const sockaddr*>(&peer),
                       sizeof peer);
  } while (result != 0 && errno == EINTR);
  return result == 0;
}

bool TIdSocketHandle::SetNoDelay() {
  const int on = 1;
  return ::setsockopt(Fd(handle_), IPPROTO_TCP, TCP_NODELAY, &on, sizeof on) ==
         0;
}

bool TIdSocketHandle::UpdateLocal() {
  sockaddr_in local{};
  socklen_t length = sizeof local;
  if (::getsockname(Fd(handle_), reinterpret_cast<sockaddr*>(&local),
                    &length) != 0) {
    return false;
  }
  IP = DottedAddress(local);
  Port = ntohs(local.sin_port);
  return true;
}

bool TIdSocketHandle::UpdatePeer() {
  sockaddr_in peer{};
  socklen_t length = sizeof peer;
  if (::getpeername(Fd(handle_), reinterpret_cast<sockaddr*>(&peer), &length) !=
      0) {
    return false;
  }
  PeerIP = DottedAddress(peer);
  PeerPort = ntohs(peer.sin_port);
  return true;
}

bool TIdSocketHandle::Readable(int milliseconds) const {
  // Without a socket there is nothing to wait for: the slice fails at once.
  if (!allocated_ || handle_ == InvalidSocketId)
    return false;
  pollfd probe{Fd(handle_), POLLIN, 0};
  const int limit = milliseconds == NoTimeLimit ? -1 : milliseconds;
  // A reset or hang-up also makes the next receive return at once.
  return ::poll(&probe, 1, limit) == 1 &&
         (probe.revents & (POLLIN | POLLHUP | POLLERR)) != 0;
}

long TIdSocketHandle::Receive(char* into, std::size_t size) {
  ssize_t n;
  do {
    n = ::recv(Fd(handle_), into, size, 0);
  } while (n < 0 && errno == EINTR);
  return static_cast<long>(n);
}

long TIdSocketHandle::Send(const char* bytes, std::size_t size) {
  ssize_t n;
  do {
    n = ::send(Fd(handle_), bytes, size, MSG_NOSIGNAL);
  } while (n < 0 && errno == EINTR);
  return static_cast<long>(n);
}
