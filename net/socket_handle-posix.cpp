#include <arpa/inet.h>
#include <fcntl.h>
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

// Waits until poll reports `event` on `handle`. Without a socket there is
// nothing to wait for: the slice fails at once. A reset or hang-up counts as
// ready, since the next call then returns at once.
bool PollReady(TSocketId handle, short event, int milliseconds) {
  if (handle == InvalidSocketId)
    return false;
  pollfd probe{Fd(handle), event, 0};
  const int limit = milliseconds == NoTimeLimit ? -1 : milliseconds;
  return ::poll(&probe, 1, limit) == 1 &&
         (probe.revents & (event | POLLHUP | POLLERR)) != 0;
}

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
  // Without blocking, so the wait for the peer can be sliced like a read's.
  const int flags = ::fcntl(Fd(handle_), F_GETFL);
  if (flags < 0 || ::fcntl(Fd(handle_), F_SETFL, flags | O_NONBLOCK) != 0)
    return false;
  if (::connect(Fd(handle_), reinterpret_cast<const sockaddr*>(&peer),
                sizeof peer) == 0) {
    return true;
  }
  // An interrupted connect goes on by itself, as one in progress does.
  return errno == EINPROGRESS || errno == EINTR;
}

bool TIdSocketHandle::FinishConnect() {
  int error = 0;
  socklen_t length = sizeof error;
  if (::getsockopt(Fd(handle_), SOL_SOCKET, SO_ERROR, &error, &length) != 0)
    return false;
  const int flags = ::fcntl(Fd(handle_), F_GETFL);
  if (flags < 0 || ::fcntl(Fd(handle_), F_SETFL, flags & ~O_NONBLOCK) != 0)
    return false;
  errno = error;
  return error == 0;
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
  return allocated_ && PollReady(handle_, POLLIN, milliseconds);
}

bool TIdSocketHandle::Writable(int milliseconds) const {
  return allocated_ && PollReady(handle_, POLLOUT, milliseconds);
}

long TIdSocketHandle::Receive(char* into, std::size_t size) {
  ssize_t n;
  do {
    n = ::recv(Fd(handle_), into, size, 0);
  } while (n < 0 && errno == EINTR);
  return static_cast<long>(n);
}

bool TIdSocketHandle::ReceiveWaiting(char* into, std::size_t size, long& n) {
  ssize_t got;
  do {
    got = ::recv(Fd(handle_), into, size, MSG_DONTWAIT);
  } while (got < 0 && errno == EINTR);
  if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
    return false;
  n = static_cast<long>(got);
  return true;
}

long TIdSocketHandle::Send(const char* bytes, std::size_t size) {
  ssize_t n;
  do {
    n = ::send(Fd(handle_), bytes, size, MSG_NOSIGNAL);
  } while (n < 0 && errno == EINTR);
  return static_cast<long>(n);
}
