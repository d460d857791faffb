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
  return ::connect(Sock(handle_), reinterpret_cast<const sockaddr*>(&peer),
                   sizeof peer) == 0;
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
  // Without a socket there is nothing to wait for: the slice fails at once.
  if (!allocated_ || handle_ == InvalidSocketId)
    return false;
  fd_set readable;
  FD_ZERO(&readable);
  FD_SET(Sock(handle_), &readable);
  timeval limit{milliseconds / 1000, (milliseconds % 1000) * 1000};
  // A reset also makes the socket readable: the next receive fails at once.
  return ::select(0, &readable, nullptr, nullptr,
                  milliseconds == NoTimeLimit ? nullptr : &limit) == 1;
}

long TIdSocketHandle::Receive(char* into, std::size_t size) {
  return ::recv(Sock(handle_), into, Chunk(size), 0);
}

long TIdSocketHandle::Send(const char* bytes, std::size_t size) {
  return ::send(Sock(handle_), bytes, Chunk(size), 0);
}
