/*
 * Resets, checks and closes the connection: CheckClosed releases the socket once closed_ is set,
 * and ReleaseSocket ends any encrypted session before closing the socket and setting closed_.
 */
#include "net/tcp_connection.h"

#include "net/exceptions.h"
#include "net/tls/channel.h"

TIdTCPConnection::TIdTCPConnection() = default;

// The socket record closes its socket itself, without touching ClosedFlag.
TIdTCPConnection::~TIdTCPConnection() = default;

void TIdTCPConnection::ClearConnectionState() {
  tls_.reset();
  binding_.Reset();
  input_.Clear();
  searched_ = 0;
  closed_ = false;
  more_waiting_ = false;
}

void TIdTCPConnection::CheckClosed(bool raiseIfClosed, bool ignoreBuffered) {
  if (!closed_ && binding_.Allocated())
    return;
  if (binding_.Allocated())
    ReleaseSocket();
  // Bytes still buffered keep a closed connection from raising unless ignoreBuffered is set.
  if (raiseIfClosed && (ignoreBuffered || input_.Size() == 0)) {
    throw EIdConnClosedGracefully();
  }
}

bool TIdTCPConnection::IsConnected() {
  CheckClosed(false, false);
  return binding_.Allocated();
}

void TIdTCPConnection::CloseConnection() { ReleaseSocket(); }

void TIdTCPConnection::ReleaseSocket() {
  // Without a socket nothing happens, and closed_ keeps its value.
  if (!binding_.Allocated())
    return;
  DropTLS();
  binding_.CloseSocket();
  closed_ = true;
}
