#include <winsock2.h>
#include <ws2tcpip.h>

#include <climits>
#include <cstring>

#include "net/address.h"
#include "net/socket_handle.h"
#include "net/time_limit.h"

namespace {
// The system's record for `address`, after the portable filling; false
// (with WSAEADDRNOTAVAIL) when the text is no address of `family`.
bool SystemAddress(const std::string& address, TAddressFamily family,
                   std::uint16_t port, sockaddr_storage& out, int& length) {
  TSocketAddress filled;
  if (!FillAddress(address, family, port, filled)) {
    ::WSASetLastError(WSAEADDRNOTAVAIL);
    return false;
  }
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

SOCKET Sock(TSocketId handle) { return static_cast<SOCKET>(handle); }

// One call moves at most what an int can count.
int Chunk(std::size_t size) {
  return size > INT_MAX ? INT_MAX : static_cast<int>(size);
}

// Waits until the socket is readable, or (`connecting`) until a connect under
// way has ended: a failed one shows in the exception set, a successful one in
// the write set. Without a socket there is nothing to wait for: the slice
// fails at once. A reset makes the socket readable, so the next receive fails
// at once.
bool SelectReady(TSocketId handle, bool connecting, int milliseconds) {
  if (handle == InvalidSocketId)
    return false;
  fd_set ready;
  fd_set failed;
  FD_ZERO(&ready);
  FD_ZERO(&failed);
  FD_SET(Sock(handle), &ready);
  FD_SET(Sock(handle), &failed);
  timeval limit{milliseconds / 1000, (milliseconds % 1000) * 1000};
  return ::select(0, connecting ? nullptr : &ready,
                  connecting ? &ready : nullptr, connecting ? &failed : nullptr,
                  milliseconds == NoTimeLimit ? nullptr : &limit) > 0;
}

// One end of the connection as the system names it (getsockname or
// getpeername).
bool ReadEnd(int(WSAAPI* name_of)(SOCKET, sockaddr*, int*), SOCKET socket,
             std::string& address, std::int32_t& port) {
  sockaddr_storage end{};
  int length = sizeof end;
  TSocketAddress read;
  if (name_of(socket, reinterpret_cast<sockaddr*>(&end), &length) != 0 ||
      !AddressFromSystem(&end, static_cast<std::size_t>(length), read)) {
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
  out = TSocketAddress{};
  const auto* any = static_cast<const sockaddr*>(record);
  if (any->sa_family == AF_INET && length >= sizeof(sockaddr_in)) {
    const auto* ipv4 = static_cast<const sockaddr_in*>(record);
    out.Family = TAddressFamily::IPv4;
    std::memcpy(out.Bytes, &ipv4->sin_addr, 4);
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
  const SOCKET handle = ::socket(
      family == TAddressFamily::IPv6 ? AF_INET6 : AF_INET, SOCK_STREAM, 0);
  if (handle == INVALID_SOCKET)
    return false;
  Adopt(static_cast<TSocketId>(handle), family);
  return true;
}

void TIdSocketHandle::CloseSocket() {
  if (!allocated_)
    return;
  allocated_ = false;
  ::shutdown(Sock(handle_), SD_SEND);
  ::closesocket(Sock(handle_));
  Reset();
}

bool TIdSocketHandle::Bind(const std::string& address, std::uint16_t port) {
  sockaddr_storage local;
  int length = 0;
  if (!SystemAddress(address, family_, port, local, length))
    return false;
  return ::bind(Sock(handle_), reinterpret_cast<const sockaddr*>(&local),
                length) == 0;
}

bool TIdSocketHandle::Connect(const std::string& address, std::uint16_t port) {
  sockaddr_storage peer;
  int length = 0;
  if (!SystemAddress(address, family_, port, peer, length))
    return false;
  // Without blocking, so the wait for the peer can be sliced like a read's.
  u_long on = 1;
  if (::ioctlsocket(Sock(handle_), FIONBIO, &on) != 0)
    return false;
  if (::connect(Sock(handle_), reinterpret_cast<const sockaddr*>(&peer),
                length) == 0) {
    return true;
  }
  return ::WSAGetLastError() == WSAEWOULDBLOCK;
}

bool TIdSocketHandle::FinishConnect() {
  int error = 0;
  int length = sizeof error;
  if (::getsockopt(Sock(handle_), SOL_SOCKET, SO_ERROR,
                   reinterpret_cast<char*>(&error), &length) != 0) {
    return false;
  }
  u_long off = 0;
  if (::ioctlsocket(Sock(handle_), FIONBIO, &off) != 0)
    return false;
  ::WSASetLastError(error);
  return error == 0;
}

bool TIdSocketHandle::SetNoDelay() {
  const BOOL on = TRUE;
  return ::setsockopt(Sock(handle_), IPPROTO_TCP, TCP_NODELAY,
                      reinterpret_cast<const char*>(&on), sizeof on) == 0;
}

bool TIdSocketHandle::UpdateLocal() {
  return ReadEnd(::getsockname, Sock(handle_), IP, Port);
}

bool TIdSocketHandle::UpdatePeer() {
  return ReadEnd(::getpeername, Sock(handle_), PeerIP, PeerPort);
}

bool TIdSocketHandle::Readable(int milliseconds) const {
  return allocated_ && SelectReady(handle_, false, milliseconds);
}

bool TIdSocketHandle::Writable(int milliseconds) const {
  return allocated_ && SelectReady(handle_, true, milliseconds);
}

int TIdSocketHandle::FirstConnectEnded(
    const std::vector<TIdSocketHandle*>& sockets, int milliseconds) {
  // A successful connect shows in the write set, a failed one in the
  // exception set.
  fd_set done;
  fd_set failed;
  FD_ZERO(&done);
  FD_ZERO(&failed);
  for (const TIdSocketHandle* socket : sockets) {
    FD_SET(Sock(socket->handle_), &done);
    FD_SET(Sock(socket->handle_), &failed);
  }
  timeval limit{milliseconds / 1000, (milliseconds % 1000) * 1000};
  if (::select(0, nullptr, &done, &failed,
               milliseconds == NoTimeLimit ? nullptr : &limit) <= 0) {
    return -1;
  }
  for (std::size_t i = 0; i < sockets.size(); ++i) {
    const SOCKET socket = Sock(sockets[i]->handle_);
    if (FD_ISSET(socket, &done) || FD_ISSET(socket, &failed))
      return static_cast<int>(i);
  }
  return -1;
}

long TIdSocketHandle::Receive(char* into, std::size_t size) {
  return ::recv(Sock(handle_), into, Chunk(size), 0);
}

long TIdSocketHandle::Send(const char* bytes, std::size_t size) {
  return ::send(Sock(handle_), bytes, Chunk(size), 0);
}

bool TIdSocketHandle::ReceiveWaiting(char* into, std::size_t size, long& n) {
  // Only queued bytes are taken here; an end of stream or a reset is left to
  // the wait, which reports it at once.
  u_long queued = 0;
  if (::ioctlsocket(Sock(handle_), FIONREAD, &queued) != 0 || queued == 0)
    return false;
  n = Receive(into, size);
  return true;
}
