/*
 * Implements the socket handle on POSIX sockets, turning address texts into system records through
 * FillAddress and system records back through AddressFromSystem. A connect runs without blocking:
 * Connect starts it, the caller waits with Writable or FirstConnectEnded, and FinishConnect
 * collects the result and restores blocking mode. Failures leave errno set for LastSocketError.
 */
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "net/address.h"
#include "net/socket_handle.h"
#include "net/time_limit.h"

namespace {
// The system's record for `address`, after the portable filling; false
// (with EADDRNOTAVAIL) when the text is no address of `family`.
bool SystemAddress(const std::string& address, TAddressFamily family,
                   std::uint16_t port, sockaddr_storage& out,
                   socklen_t& length) {
  // Setting errno on a refused text makes LastSocketError report 10049, as a failed system call
  // would.
  TSocketAddress filled;
  if (!FillAddress(address, family, port, filled)) {
    errno = EADDRNOTAVAIL;
    return false;
  }
  // Zeroing first leaves the fields not set here, such as the IPv6 flow and scope, at 0.
  out = sockaddr_storage{};
  if (filled.Family == TAddressFamily::IPv6) {
    auto& ipv6 = reinterpret_cast<sockaddr_in6&>(out);
    ipv6.sin6_family = AF_INET6;
    ipv6.sin6_port = htons(filled.Port);
    std::memcpy(&ipv6.sin6_addr, filled.Bytes, 16);
    length = sizeof ipv6;
  } else {
    auto& ipv4 = reinterpret_cast<sockaddr_in&>(out);
    ipv4.sin_family = AF_INET;
    ipv4.sin_port = htons(filled.Port);
    std::memcpy(&ipv4.sin_addr, filled.Bytes, 4);
    length = sizeof ipv4;
  }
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
  // The mask also accepts hang-up and error, so a dead socket wakes the wait.
  return ::poll(&probe, 1, limit) == 1 &&
         (probe.revents & (event | POLLHUP | POLLERR)) != 0;
}

// One end of the connection as the system names it (getsockname or
// getpeername).
bool ReadEnd(int (*name_of)(int, sockaddr*, socklen_t*), int socket,
             std::string& address, std::int32_t& port) {
  sockaddr_storage end{};
  // The length is in-out: the system writes back the size of the record it filled.
  socklen_t length = sizeof end;
  TSocketAddress read;
  if (name_of(socket, reinterpret_cast<sockaddr*>(&end), &length) != 0 ||
      !AddressFromSystem(&end, length, read)) {
    return false;
  }
  address = AddressText(read);
  port = read.Port;
  return true;
}
}  // namespace

TIdSocketHandle::~TIdSocketHandle() { CloseSocket(); }

bool AddressFromSystem(const void* record, std::size_t length,
                       TSocketAddress& out) {
  // Cleared first, so a false return leaves an empty record; the length tests stop a short record
  // from being read past its end.
  out = TSocketAddress{};
  const auto* any = static_cast<const sockaddr*>(record);
  if (any->sa_family == AF_INET && length >= sizeof(sockaddr_in)) {
    const auto* ipv4 = static_cast<const sockaddr_in*>(record);
    out.Family = TAddressFamily::IPv4;
    std::memcpy(out.Bytes, &ipv4->sin_addr, 4);
    // The address bytes stay in network order; only the port is turned into host order.
    out.Port = ntohs(ipv4->sin_port);
    return true;
  }
  if (any->sa_family == AF_INET6 && length >= sizeof(sockaddr_in6)) {
    const auto* ipv6 = static_cast<const sockaddr_in6*>(record);
    out.Family = TAddressFamily::IPv6;
    std::memcpy(out.Bytes, &ipv6->sin6_addr, 16);
    out.Port = ntohs(ipv6->sin6_port);
    return true;
  }
  return false;
}

bool TIdSocketHandle::Allocate(TAddressFamily family) {
  const int handle = ::socket(
      family == TAddressFamily::IPv6 ? AF_INET6 : AF_INET, SOCK_STREAM, 0);
  if (handle < 0)
    return false;
  Adopt(static_cast<TSocketId>(handle), family);
  return true;
}

void TIdSocketHandle::CloseSocket() {
  // The flag is cleared before closing, so a second call, such as the destructor's after an
  // explicit close, does nothing.
  if (!allocated_)
    return;
  allocated_ = false;
  ::shutdown(Fd(handle_), SHUT_WR);
  ::close(Fd(handle_));
  Reset();
}

bool TIdSocketHandle::Bind(const std::string& address, std::uint16_t port) {
  sockaddr_storage local;
  socklen_t length = 0;
  if (!SystemAddress(address, family_, port, local, length))
    return false;
  return ::bind(Fd(handle_), reinterpret_cast<const sockaddr*>(&local),
                length) == 0;
}

bool TIdSocketHandle::Connect(const std::string& address, std::uint16_t port) {
  sockaddr_storage peer;
  socklen_t length = 0;
  if (!SystemAddress(address, family_, port, peer, length))
    return false;
  // Without blocking, so the wait for the peer can be sliced like a read's.
  const int flags = ::fcntl(Fd(handle_), F_GETFL);
  if (flags < 0 || ::fcntl(Fd(handle_), F_SETFL, flags | O_NONBLOCK) != 0)
    return false;
  if (::connect(Fd(handle_), reinterpret_cast<const sockaddr*>(&peer),
                length) == 0) {
    // Also true when the connect completes at once; the socket then stays non-blocking until
    // FinishConnect runs.
    return true;
  }
  // An interrupted connect goes on by itself, as one in progress does.
  return errno == EINPROGRESS || errno == EINTR;
}

bool TIdSocketHandle::FinishConnect() {
  int error = 0;
  socklen_t length = sizeof error;
  // SO_ERROR holds the outcome of the connect that ran without blocking.
  if (::getsockopt(Fd(handle_), SOL_SOCKET, SO_ERROR, &error, &length) != 0)
    return false;
  const int flags = ::fcntl(Fd(handle_), F_GETFL);
  if (flags < 0 || ::fcntl(Fd(handle_), F_SETFL, flags & ~O_NONBLOCK) != 0)
    return false;
  // The connect's own error is left in errno, so LastSocketError reports it after a false return.
  errno = error;
  return error == 0;
}

bool TIdSocketHandle::SetNoDelay() {
  const int on = 1;
  return ::setsockopt(Fd(handle_), IPPROTO_TCP, TCP_NODELAY, &on, sizeof on) ==
         0;
}

bool TIdSocketHandle::UpdateLocal() {
  return ReadEnd(::getsockname, Fd(handle_), IP, Port);
}

bool TIdSocketHandle::UpdatePeer() {
  return ReadEnd(::getpeername, Fd(handle_), PeerIP, PeerPort);
}

bool TIdSocketHandle::Readable(int milliseconds) const {
  return allocated_ && PollReady(handle_, POLLIN, milliseconds);
}

bool TIdSocketHandle::Writable(int milliseconds) const {
  return allocated_ && PollReady(handle_, POLLOUT, milliseconds);
}

int TIdSocketHandle::FirstConnectEnded(
    const std::vector<TIdSocketHandle*>& sockets, int milliseconds) {
  std::vector<pollfd> probes;
  for (const TIdSocketHandle* socket : sockets) {
    // Each socket is watched for writability, which is how an ended connect shows, along with
    // hang-up or error for a failed one.
    probes.push_back({Fd(socket->handle_), POLLOUT, 0});
  }
  const int limit = milliseconds == NoTimeLimit ? -1 : milliseconds;
  // Timeout and poll failure both give -1; when several sockets end together, the lowest index
  // wins.
  if (::poll(probes.data(), probes.size(), limit) <= 0)
    return -1;
  for (std::size_t i = 0; i < probes.size(); ++i) {
    if ((probes[i].revents & (POLLOUT | POLLHUP | POLLERR)) != 0)
      return static_cast<int>(i);
  }
  return -1;
}

long TIdSocketHandle::Receive(char* into, std::size_t size) {
  ssize_t n;
  do {
    // Calls interrupted by a signal are retried; the result is the byte count, 0 at the end of the
    // stream, or negative with errno set.
    n = ::recv(Fd(handle_), into, size, 0);
  } while (n < 0 && errno == EINTR);
  return static_cast<long>(n);
}

bool TIdSocketHandle::ReceiveWaiting(char* into, std::size_t size, long& n) {
  ssize_t got;
  do {
    // MSG_DONTWAIT makes this one call non-blocking whatever the socket mode.
    got = ::recv(Fd(handle_), into, size, MSG_DONTWAIT);
  } while (got < 0 && errno == EINTR);
  // Nothing queued gives false; any other outcome, end of stream or failure included, is handed
  // back in n.
  if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
    return false;
  n = static_cast<long>(got);
  return true;
}

long TIdSocketHandle::Send(const char* bytes, std::size_t size) {
  ssize_t n;
  do {
    // MSG_NOSIGNAL makes a write to a closed peer fail with EPIPE, reported as 10058, instead of
    // raising SIGPIPE.
    n = ::send(Fd(handle_), bytes, size, MSG_NOSIGNAL);
  } while (n < 0 && errno == EINTR);
  return static_cast<long>(n);
}
