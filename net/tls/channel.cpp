/*
 * Carries an encrypted session between TIdTLSEngine and the socket: Pull moves one socket receive
 * into the engine, and Flush sends whatever ciphertext the engine has queued. Handshake and
 * ReceiveForHandshake alternate until the engine reports done. After that, Readable, Receive and
 * Send serve the connection's plaintext calls. ended_ and receive_error_ keep the socket's end of
 * stream or failure, so later calls answer from them without reading the socket again.
 */
#include "net/tls/channel.h"

#include <chrono>

#include "core/clock.h"
#include "net/exceptions.h"
#include "net/socket_errors.h"
#include "net/time_limit.h"

namespace {

// As much as one receive of the connection takes.
constexpr std::size_t kBlockSize = 32768;

// Time left of `limit` since `start`, never below 0; NoTimeLimit passes through unchanged. With a
// limit of 500 and 320 spent this gives 180; with 600 spent it gives 0.
int MillisecondsLeft(int limit, TClock::TimePoint start) {
  if (limit == NoTimeLimit)
    return NoTimeLimit;
  const auto spent =
      std::chrono::duration_cast<std::chrono::milliseconds>(ClockNow() - start)
          .count();
  return spent >= limit ? 0 : limit - static_cast<int>(spent);
}

}  // namespace

TIdTLSChannel::TIdTLSChannel(TIdSocketHandle& socket,
                             const TIdTLSOptions& options)
    : socket_(socket), engine_(options), block_(kBlockSize, '\0') {}

bool TIdTLSChannel::Handshake() {
  const TIdTLSEngine::TStatus status = engine_.Handshake();
  std::int32_t error = 0;
  // An alert explaining a failure goes out before the failure is raised.
  const bool sent = Flush(error);
  // The engine's failure is checked before the send result, so a TLS failure message wins over the
  // socket error from sending its alert.
  if (status == TIdTLSEngine::TStatus::kFailed)
    throw EIdTLSError(engine_.Failure());
  if (!sent)
    throw EIdSocketError(error);
  if (status == TIdTLSEngine::TStatus::kClosed)
    throw EIdConnClosedGracefully();
  // False here means kNeedInput: the peer must speak before the next round.
  return status == TIdTLSEngine::TStatus::kOk;
}

void TIdTLSChannel::ReceiveForHandshake() {
  if (Pull())
    return;
  if (receive_error_ != 0)
    throw EIdSocketError(receive_error_);
  throw EIdConnClosedGracefully();
}

bool TIdTLSChannel::Readable(int milliseconds) {
  // Once the socket has ended, a Receive answers at once (0 or -1). Any engine status other than
  // kNeedInput also answers without waiting.
  if (ended_ || engine_.Peek() != TIdTLSEngine::TStatus::kNeedInput)
    return true;
  // Part of a record tells nothing yet: the slice goes on until a whole
  // one is there, so a quiet slice still means a silent server.
  const TClock::TimePoint start = ClockNow();
  for (;;) {
    if (!socket_.Readable(MillisecondsLeft(milliseconds, start)))
      return false;
    // A failed Pull means end of stream or a failure, and Receive reports either without waiting.
    if (!Pull() || engine_.Peek() != TIdTLSEngine::TStatus::kNeedInput)
      return true;
    // NoTimeLimit never reaches 0 here, so with no limit the loop waits until a whole record or
    // the end arrives.
    if (MillisecondsLeft(milliseconds, start) == 0)
      return false;
  }
}

// Each engine read that needs input pulls one block and tries again. A socket end without an error
// gives 0, as on a plain socket; a failure gives -1 with the saved socket error.
long TIdTLSChannel::Receive(char* into, std::size_t size, std::int32_t& error) {
  for (;;) {
    std::size_t got = 0;
    switch (engine_.Read(into, size, got)) {
      case TIdTLSEngine::TStatus::kOk:
        return static_cast<long>(got);
      case TIdTLSEngine::TStatus::kClosed:
        return 0;
      case TIdTLSEngine::TStatus::kFailed:
        // The engine's own detail stays in its Failure text; the connection gets a socket-style
        // error number.
        error = kWsaConnectionAborted;
        return -1;
      case TIdTLSEngine::TStatus::kNeedInput:
        break;
    }
    if (ended_ || !Pull()) {
      if (receive_error_ == 0)
        return 0;
      error = receive_error_;
      return -1;
    }
  }
}

long TIdTLSChannel::Send(const char* bytes, std::size_t size,
                         std::int32_t& error) {
  // The engine encrypts everything into its queue first. The call returns `size` only when Flush
  // gets all of that ciphertext onto the socket.
  if (!engine_.Write(bytes, size)) {
    error = kWsaConnectionAborted;
    return -1;
  }
  return Flush(error) ? static_cast<long>(size) : -1;
}

void TIdTLSChannel::Close() {
  engine_.Close();
  std::int32_t ignored = 0;
  // A failed send of the closing notice is not reported.
  Flush(ignored);
}

// A positive count is fed to the engine. A zero count is end of stream, which the engine is told
// through FeedEnd. A negative count keeps the socket error and leaves the engine uninformed.
bool TIdTLSChannel::Pull() {
  const long n = socket_.Receive(block_.data(), block_.size());
  if (n > 0) {
    engine_.Feed(block_.data(), static_cast<std::size_t>(n));
    return true;
  }
  ended_ = true;
  if (n < 0) {
    receive_error_ = LastSocketError();
  } else {
    engine_.FeedEnd();
  }
  return false;
}

// The engine's output is appended behind anything left from an earlier failed Flush. On failure
// the unsent rest stays at the front: of 100 bytes with 60 sent, the last 40 remain and go out
// first next time. A send of zero bytes is reported as kWsaShutdown.
bool TIdTLSChannel::Flush(std::int32_t& error) {
  engine_.TakeOutgoing(outgoing_);
  std::size_t sent = 0;
  while (sent < outgoing_.size()) {
    const long n =
        socket_.Send(outgoing_.data() + sent, outgoing_.size() - sent);
    if (n <= 0) {
      error = n < 0 ? LastSocketError() : kWsaShutdown;
      outgoing_.erase(0, sent);
      return false;
    }
    sent += static_cast<std::size_t>(n);
  }
  outgoing_.clear();
  return true;
}
