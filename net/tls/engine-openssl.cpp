// The engine on OpenSSL, with memory BIOs in place of the socket.
#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509_vfy.h>
#include <openssl/x509v3.h>

#include "net/exceptions.h"
#include "net/tls/engine.h"

namespace {

// Empties the thread's OpenSSL error queue into one text, with entries joined by "; ". The text is
// empty when the queue holds nothing.
std::string TakeErrorQueue() {
  std::string text;
  while (const unsigned long code = ERR_get_error()) {
    char line[256];
    ERR_error_string_n(code, line, sizeof line);
    if (!text.empty())
      text += "; ";
    text += line;
  }
  return text;
}

[[noreturn]] void RaiseSetupError(const std::string& what) {
  const std::string detail = TakeErrorQueue();
  // The queue's detail is added only when there is some, after the caller's description.
  throw EIdTLSError(detail.empty() ? what : what + ": " + detail);
}

// An empty CAFile uses the default verify paths. A name containing a NUL is refused because c_str
// would cut it short, and another file would be loaded.
void Trust(SSL_CTX* context, const std::string& ca_file) {
  if (ca_file.empty()) {
    if (SSL_CTX_set_default_verify_paths(context) != 1)
      RaiseSetupError("the system's trust store cannot be used");
    return;
  }
  if (ca_file.find('\0') != std::string::npos ||
      SSL_CTX_load_verify_locations(context, ca_file.c_str(), nullptr) != 1) {
    RaiseSetupError("no certificates in " + ca_file);
  }
}

// An address is checked as an IP, and no server name indication is sent for it. A name gets a host
// check and is also sent as the server name indication. An empty name is refused.
void ExpectPeer(SSL* ssl, const TIdTLSOptions& options) {
  X509_VERIFY_PARAM* param = SSL_get0_param(ssl);
  if (options.PeerIsAddress) {
    if (X509_VERIFY_PARAM_set1_ip_asc(param, options.PeerName.c_str()) != 1)
      RaiseSetupError("not an address: " + options.PeerName);
    return;
  }
  // Partial wildcards are refused: a wildcard in the certificate must stand for a whole label.
  X509_VERIFY_PARAM_set_hostflags(param, X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS);
  if (options.PeerName.empty() ||
      X509_VERIFY_PARAM_set1_host(param, options.PeerName.data(),
                                  options.PeerName.size()) != 1 ||
      SSL_set_tlsext_host_name(ssl, options.PeerName.c_str()) != 1) {
    RaiseSetupError("not a host name: " + options.PeerName);
  }
}

}  // namespace

struct TIdTLSEngine::TImpl {
  SSL_CTX* context = nullptr;
  SSL* ssl = nullptr;
  BIO* incoming = nullptr;  // owned by ssl
  BIO* outgoing = nullptr;  // owned by ssl
  std::string failure;

  // SSL_free also frees both BIOs once SSL_set_bio has handed them over. Nulls left by a failed
  // construction are accepted by both free calls.
  ~TImpl() {
    SSL_free(ssl);
    SSL_CTX_free(context);
  }

  // Sorts the result of an SSL call that did not succeed.
  TStatus Classify(int result) {
    // WANT_READ means the incoming memory BIO ran dry. ZERO_RETURN means the session was closed.
    // Anything else records the failure text.
    switch (SSL_get_error(ssl, result)) {
      case SSL_ERROR_WANT_READ:
        return TStatus::kNeedInput;
      case SSL_ERROR_ZERO_RETURN:
        return TStatus::kClosed;
      default:
        Remember();
        return TStatus::kFailed;
    }
  }

  // A certificate verdict is placed first, then the queue: "certificate: <reason>; <queue
  // entries>". If neither gives anything, a general message is used.
  void Remember() {
    failure = TakeErrorQueue();
    const long verdict = SSL_get_verify_result(ssl);
    if (verdict != X509_V_OK) {
      failure = std::string("certificate: ") +
                X509_verify_cert_error_string(verdict) +
                (failure.empty() ? "" : "; " + failure);
    }
    if (failure.empty())
      failure = "the session failed";
  }
};

TIdTLSEngine::TIdTLSEngine(const TIdTLSOptions& options)
    : impl_(std::make_unique<TImpl>()) {
  // Stale errors are cleared so a setup message carries only this construction's errors.
  ERR_clear_error();
  impl_->context = SSL_CTX_new(TLS_client_method());
  if (impl_->context == nullptr)
    RaiseSetupError("no TLS context");
  SSL_CTX_set_min_proto_version(impl_->context, TLS1_2_VERSION);
  // SSL_VERIFY_PEER makes the handshake fail when the chain or the name does not verify.
  SSL_CTX_set_verify(impl_->context, SSL_VERIFY_PEER, nullptr);
  Trust(impl_->context, options.CAFile);
  impl_->ssl = SSL_new(impl_->context);
  impl_->incoming = BIO_new(BIO_s_mem());
  impl_->outgoing = BIO_new(BIO_s_mem());
  if (impl_->ssl == nullptr || impl_->incoming == nullptr ||
      impl_->outgoing == nullptr) {
    // The BIOs are freed here because they are not yet owned by any session.
    BIO_free(impl_->incoming);
    BIO_free(impl_->outgoing);
    RaiseSetupError("no TLS session");
  }
  // An empty input means "not yet", not the end of the stream.
  BIO_set_mem_eof_return(impl_->incoming, -1);
  SSL_set_bio(impl_->ssl, impl_->incoming, impl_->outgoing);
  // A stream that simply ends counts as closed, as it does without TLS.
  SSL_set_options(impl_->ssl,
                  SSL_OP_NO_RENEGOTIATION | SSL_OP_IGNORE_UNEXPECTED_EOF);
  SSL_set_connect_state(impl_->ssl);
  ExpectPeer(impl_->ssl, options);
}

TIdTLSEngine::~TIdTLSEngine() = default;

TIdTLSEngine::TStatus TIdTLSEngine::Handshake() {
  // The queue is cleared before each SSL call so SSL_get_error and Remember see only this call's
  // errors.
  ERR_clear_error();
  const int result = SSL_do_handshake(impl_->ssl);
  return result == 1 ? TStatus::kOk : impl_->Classify(result);
}

void TIdTLSEngine::Feed(const char* bytes, std::size_t size) {
  BIO_write(impl_->incoming, bytes, static_cast<int>(size));
}

// An empty incoming BIO now reads as the end of stream rather than "not yet".
void TIdTLSEngine::FeedEnd() { BIO_set_mem_eof_return(impl_->incoming, 0); }

void TIdTLSEngine::TakeOutgoing(std::string& out) {
  // Everything pending is read at once. The string is cut back to what BIO_read actually gave, and
  // nothing is added when it gave 0 or less.
  const std::size_t waiting = BIO_ctrl_pending(impl_->outgoing);
  if (waiting == 0)
    return;
  const std::size_t start = out.size();
  out.resize(start + waiting);
  const int n =
      BIO_read(impl_->outgoing, out.data() + start, static_cast<int>(waiting));
  out.resize(start + (n > 0 ? static_cast<std::size_t>(n) : 0));
}

TIdTLSEngine::TStatus TIdTLSEngine::Read(char* into, std::size_t size,
                                         std::size_t& got) {
  ERR_clear_error();
  got = 0;
  const int result = SSL_read_ex(impl_->ssl, into, size, &got);
  return result == 1 ? TStatus::kOk : impl_->Classify(result);
}

TIdTLSEngine::TStatus TIdTLSEngine::Peek() {
  // SSL_pending counts plaintext already decrypted. Otherwise a one-byte peek decrypts the records
  // already fed without consuming them.
  if (SSL_pending(impl_->ssl) > 0)
    return TStatus::kOk;
  ERR_clear_error();
  char byte;
  std::size_t got = 0;
  const int result = SSL_peek_ex(impl_->ssl, &byte, 1, &got);
  return result == 1 ? TStatus::kOk : impl_->Classify(result);
}

bool TIdTLSEngine::Write(const char* bytes, std::size_t size) {
  ERR_clear_error();
  std::size_t written = 0;
  // A write into a memory BIO is expected to take everything, so a partial count is treated as a
  // failure.
  if (SSL_write_ex(impl_->ssl, bytes, size, &written) == 1 && written == size) {
    return true;
  }
  impl_->Remember();
  return false;
}

void TIdTLSEngine::Close() {
  ERR_clear_error();
  // SSL_shutdown only queues the closing notice; the channel's Flush sends it.
  SSL_shutdown(impl_->ssl);
  // Errors from closing are dropped so they do not colour a later call's message.
  ERR_clear_error();
}

std::string TIdTLSEngine::Failure() const { return impl_->failure; }

std::string TIdTLSEngine::Version() const {
  return SSL_get_version(impl_->ssl);
}
