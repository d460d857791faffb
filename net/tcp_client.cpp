#include "net/tcp_client.h"

#include <string>

#include "net/exceptions.h"
#include "net/resolve.h"
#include "net/socket_errors.h"
#include "net/tls/engine.h"

namespace {
void RaiseLastSocketError() { throw EIdSocketError(LastSocketError()); }

void KeepFirst(std::exception_ptr& kept, std::exception_ptr failure) {
  if (!kept)
    kept = std::move(failure);
}

// The family of a numeric address text.
TAddressFamily FamilyOf(const std::string& address) {
  TSocketAddress parsed;
  FillAddress(address, TAddressFamily::Any, 0, parsed);
  return parsed.Family;
}
}  // namespace

void TIdTCPClient::OpenConnection() {
  if (Binding().Allocated())
    throw EIdAlreadyConnected();
  ClearConnectionState();
  try {
    ConnectToHost();
  } catch (...) {
    const std::exception_ptr first = std::current_exception();
    try {
      CloseConnection();
    } catch (...) {
      // The first failure is the one the caller needs to see.
    }
    // A close that did not get as far as the socket still must not leak it.
    ReleaseSocket();
    SetClosedFlag(true);
    std::rethrow_exception(first);
  }
}

void TIdTCPClient::ConnectToHost() {
  const std::vector<std::string> addresses =
      ResolveHostAddresses(Host, Family);
  TIdSocketHandle& binding = Binding();
  TAttempts beside;
  std::exception_ptr failure;
  std::size_t next = 0;
  bool start_next = true;
  for (;;) {
    if (start_next && next < addresses.size()) {
      start_next = !StartAttempt(addresses[next++], beside, failure);
      continue;
    }
    if (!binding.Allocated() && beside.empty()) {
      if (next >= addresses.size())
        std::rethrow_exception(failure);
      start_next = true;
      continue;
    }
    std::vector<TIdSocketHandle*> sockets{&binding};
    for (const auto& attempt : beside) sockets.push_back(attempt.get());
    int ended = -1;
    const bool more = next < addresses.size();
    // A peer that never answers must not outlast the watchdog or the
    // silence bound, so the connects are waited for as every read is.
    const bool any = WaitOnSocket(
        more ? kNextAttemptDelay : NoTimeLimit, [&](int milliseconds) {
          ended = TIdSocketHandle::FirstConnectEnded(sockets, milliseconds);
          return ended >= 0;
        });
    if (!any) {
      // The running attempts are slow: the next one starts beside them. (A
      // wait without limit comes back empty only when a signal cut it short.)
      start_next = more;
      continue;
    }
    TIdSocketHandle& done = *sockets[static_cast<std::size_t>(ended)];
    if (done.FinishConnect()) {
      TakeWinner(done, beside);
      return;
    }
    KeepFirst(failure,
              std::make_exception_ptr(EIdSocketError(LastSocketError())));
    DropAttempt(done, beside);
    start_next = true;
  }
}

bool TIdTCPClient::StartAttempt(const std::string& address,
                                TAttempts& beside,
                                std::exception_ptr& failure) {
  std::unique_ptr<TIdSocketHandle> own;
  TIdSocketHandle* attempt = &Binding();
  if (attempt->Allocated()) {
    own = std::make_unique<TIdSocketHandle>();
    attempt = own.get();
  }
  if (!attempt->Allocate(FamilyOf(address)))
    throw EIdInvalidSocket();
  try {
    if (!attempt->Bind(BoundIP, 0)) {
      const std::int32_t error = LastSocketError();
      if (error == kWsaAddressInUse)
        throw EIdCouldNotBindSocket();
      throw EIdSocketError(error);
    }
    if (!UseNagle && !attempt->SetNoDelay())
      RaiseLastSocketError();
    if (!attempt->Connect(address, static_cast<std::uint16_t>(Port)))
      RaiseLastSocketError();
  } catch (const EIdException&) {
    KeepFirst(failure, std::current_exception());
    attempt->CloseSocket();
    return false;
  }
  if (own)
    beside.push_back(std::move(own));
  return true;
}

void TIdTCPClient::DropAttempt(TIdSocketHandle& attempt, TAttempts& beside) {
  attempt.CloseSocket();
  if (&attempt != &Binding()) {
    for (auto it = beside.begin(); it != beside.end(); ++it) {
      if (it->get() == &attempt) {
        beside.erase(it);
        break;
      }
    }
    return;
  }
  if (!beside.empty()) {
    Binding().Adopt(beside.front()->Handle(), beside.front()->Family());
    beside.front()->Reset();
    beside.erase(beside.begin());
  }
}

void TIdTCPClient::TakeWinner(TIdSocketHandle& winner, TAttempts& beside) {
  TIdSocketHandle& binding = Binding();
  if (&winner != &binding) {
    binding.CloseSocket();
    binding.Adopt(winner.Handle(), winner.Family());
    winner.Reset();
  }
  beside.clear();  // closes the attempts that lost
  if (!binding.UpdateLocal() || !binding.UpdatePeer())
    RaiseLastSocketError();
}

void TIdTCPClient::StartTLS() {
  TIdTLSOptions options;
  options.CAFile = CAFile;
  std::string literal;
  options.PeerIsAddress =
      IsNumericAddress(Host) || IPv6LiteralOf(Host, literal);
  options.PeerName = options.PeerIsAddress ? Binding().PeerIP : Host;
  StartTLS(options);
}
