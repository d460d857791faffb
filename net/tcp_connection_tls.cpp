// The connection's encrypted session: starting it, and the three calls
// that go to it instead of the socket once it is there.
#include <string>
#include <utility>

#include "core/texts.h"
#include "net/socket_errors.h"
#include "net/tcp_connection.h"
#include "net/tls/channel.h"

void TIdTCPConnection::StartTLS(const TIdTLSOptions& options) {
  // Whatever came before the handshake was not protected by it; it must
  // not pass for the server's first encrypted words.
  input_.Clear();
  searched_ = 0;
  try {
    auto channel = std::make_unique<TIdTLSChannel>(binding_, options);
    while (!channel->Handshake()) {
      WaitForData(NoTimeLimit);
      channel->ReceiveForHandshake();
    }
    // Asked only for a trace: without one the session is as it was.
    if (OnTrace)
      Trace(texts::kTraceTLS + channel->Version() + texts::kTraceTLSPeer +
            options.PeerName);
    tls_ = std::move(channel);
  } catch (...) {
    ReleaseSocket();
    throw;
  }
}

bool TIdTCPConnection::PeerReadable(int milliseconds) {
  if (tls_ && binding_.Allocated())
    return tls_->Readable(milliseconds);
  return binding_.Readable(milliseconds);
}

long TIdTCPConnection::PeerReceive(char* into, std::size_t size,
                                   std::int32_t& error) {
  if (tls_)
    return tls_->Receive(into, size, error);
  const long n = binding_.Receive(into, size);
  error = n < 0 ? LastSocketError() : 0;
  return n;
}

long TIdTCPConnection::PeerSend(const char* bytes, std::size_t size,
                                std::int32_t& error) {
  if (tls_)
    return tls_->Send(bytes, size, error);
  const long n = binding_.Send(bytes, size);
  error = n < 0 ? LastSocketError() : 0;
  return n;
}

void TIdTCPConnection::DropTLS() {
  if (!tls_)
    return;
  tls_->Close();
  tls_.reset();
}
