#include "net/tcp_client.h"

#include <exception>

#include "net/exceptions.h"
#include "net/resolve.h"
#include "net/socket_errors.h"
#include "net/tls/engine.h"

namespace {
void RaiseLastSocketError() { throw EIdSocketError(LastSocketError()); }
}  // namespace

void TIdTCPClient::OpenConnection() {
  if (Binding().Allocated())
    throw EIdAlreadyConnected();
  ClearConnectionState();
  if (!Binding().Allocate())
    throw EIdInvalidSocket();
  try {
    ConnectAllocatedSocket();
  } catch (...) {
    const std::exception_ptr first = std::current_exception();
    try {
      CloseConnection();
    } catch (...) {
      // The first failure is the one the caller needs to see.
    }
    // A close that did not get as far as the socket still must not leak it.
    ReleaseSocket();
    std::rethrow_exception(first);
  }
}

void TIdTCPClient::ConnectAllocatedSocket() {
  TIdSocketHandle& binding = Binding();
  binding.IP = BoundIP;
  if (!binding.Bind(BoundIP, 0)) {
    const std::int32_t error = LastSocketError();
    if (error == kWsaAddressInUse)
      throw EIdCouldNotBindSocket();
    throw EIdSocketError(error);
  }
  if (!binding.UpdateLocal())
    RaiseLastSocketError();
  binding.PeerIP = ResolveHostAddress(Host);
  binding.PeerPort = Port;
  if (!UseNagle && !binding.SetNoDelay())
    RaiseLastSocketError();
  if (!binding.Connect(binding.PeerIP, static_cast<std::uint16_t>(Port))) {
    RaiseLastSocketError();
  }
  // A peer that never answers must not outlast the watchdog or the silence
  // bound, so the connect is waited for as every read is.
  const auto ended = [&binding](int milliseconds) {
    return binding.Writable(milliseconds);
  };
  // A wait without limit comes back empty only when a signal cut it short.
  while (!WaitOnSocket(NoTimeLimit, ended)) {
  }
  if (!binding.FinishConnect())
    RaiseLastSocketError();
  if (!binding.UpdateLocal() || !binding.UpdatePeer())
    RaiseLastSocketError();
}

void TIdTCPClient::StartTLS() {
  TIdTLSOptions options;
  options.CAFile = CAFile;
  options.PeerIsAddress = IsNumericAddress(Host);
  options.PeerName = options.PeerIsAddress ? Binding().PeerIP : Host;
  StartTLS(options);
}
