/*
 * Adopt marks a handed-over socket as allocated; Reset forgets the handle and all addresses
 * without closing the socket.
 */
#include "net/socket_handle.h"

void TIdSocketHandle::Adopt(TSocketId handle, TAddressFamily family) {
  handle_ = handle;
  allocated_ = true;
  family_ = family;
}

void TIdSocketHandle::Reset() {
  handle_ = InvalidSocketId;
  allocated_ = false;
  IP.clear();
  Port = 0;
  PeerIP.clear();
  PeerPort = 0;
}
