#include "net/exceptions.h"
#include "net/tls_engine.h"

// The Windows build has no TLS engine yet. Asking for an encrypted session
// fails before anything is sent, so a run that wants TLS never falls back to
// plain text: it ends with the connection failure line like any other TLS
// failure. Plain sessions never construct an engine.

struct TIdTLSEngine::TImpl {};

TIdTLSEngine::TIdTLSEngine(const TIdTLSOptions&) {
  throw EIdTLSError("TLS is not available in this build");
}

TIdTLSEngine::~TIdTLSEngine() = default;

TIdTLSEngine::TStatus TIdTLSEngine::Handshake() { return TStatus::kFailed; }
void TIdTLSEngine::Feed(const char*, std::size_t) {}
void TIdTLSEngine::FeedEnd() {}
void TIdTLSEngine::TakeOutgoing(std::string&) {}

TIdTLSEngine::TStatus TIdTLSEngine::Read(char*, std::size_t, std::size_t& got) {
  got = 0;
  return TStatus::kFailed;
}

TIdTLSEngine::TStatus TIdTLSEngine::Peek() { return TStatus::kFailed; }
bool TIdTLSEngine::Write(const char*, std::size_t) { return false; }
void TIdTLSEngine::Close() {}
std::string TIdTLSEngine::Failure() const {
  return "TLS is not available in this build";
}
