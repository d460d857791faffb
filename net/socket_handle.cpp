#include "net/socket_handle.h"

void TIdSocketHandle::Adopt(TSocketId handle) {
  handle_ = handle;
  allocated_ = true;
}

void TIdSocketHandle::Reset() {
  handle_ = InvalidSocketId;
  allocated_ = false;
  IP.clear();
  Port = 0;
  PeerIP.clear();
  PeerPort = 0;
}
