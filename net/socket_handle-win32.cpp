#include <winsock2.h>
#include <ws2tcpip.h>

#include <climits>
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
    ::WSASetLastError(WSAEADDRNOTAVAIL);
    return false;
  }
  std::memcpy(&out.sin_addr, bytes, sizeof bytes);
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
  sockaddr_in end{};
  int length = sizeof end;
  if (name_of(socket, reinterpret_cast<sockaddr*>(&end), &length) != 0)
    return false;
  char text[INET_ADDRSTRLEN] = {};
  ::inet_ntop(AF_INET, &end.sin_addr, text, sizeof text);
  address = text;
  port = ntohs(end.sin_port);
  return true;
}
}  // namespace

TIdSocketHandle::~TIdSocketHandle() { CloseSocket(); }

bool TIdSocketHandle::Allocate() {
  const SOCKET handle = ::socket(AF_INET, SOCK_STREAM, 0);
  if (handle == INVALID_SOCKET)
    return false;
  Adopt(static_cast<TSocketId>(handle));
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
  sockaddr_in local;
  if (!FillAddress(address, port, local))
    return false;
  return ::bind(Sock(handle_), reinterpret_cast<const sockaddr*>(&local),
                sizeof local) == 0;
}

bool TIdSocketHandle::Connect(const std::string& address, std::uint16_t port) {
  sockaddr_in peer;
  if (!FillAddress(address, port, peer))
    return false;
  // Without blocking, so the wait for the peer can be sliced like a read's.
  u_long on = 1;
  if (::ioctlsocket(Sock(handle_), FIONBIO, &on) != 0)
    return false;
  if (::connect(Sock(handle_), reinterpret_cast<const sockaddr*>(&peer),
                sizeof peer) == 0) {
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
