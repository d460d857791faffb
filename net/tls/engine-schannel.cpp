// The engine on Schannel, the system's own TLS, through the security
// support provider calls. The certificate is checked here, not by
// Schannel, so the rules are the same as on every other platform.
// clang-format off
#define SECURITY_WIN32
#include <windows.h>
#include <security.h>
#include <schannel.h>
// clang-format on

#include <algorithm>
#include <cstring>

#include "net/exceptions.h"
#include "net/tls/engine.h"
#include "net/tls/record.h"
#include "net/tls/trust-schannel.h"

namespace {

constexpr unsigned long kContextRequest =
    ISC_REQ_SEQUENCE_DETECT | ISC_REQ_REPLAY_DETECT | ISC_REQ_CONFIDENTIALITY |
    ISC_REQ_ALLOCATE_MEMORY | ISC_REQ_STREAM | ISC_REQ_EXTENDED_ERROR |
    ISC_REQ_MANUAL_CRED_VALIDATION;

std::string Describe(const char* what, SECURITY_STATUS status) {
  char text[64];
  snprintf(text, sizeof text, "%s (0x%08lx)", what,
           static_cast<unsigned long>(status));
  return text;
}

// The size of the SECBUFFER_EXTRA buffer among `buffers`: the end of the
// input that the call left for the next one.
std::size_t ExtraSize(const SecBuffer* buffers, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    if (buffers[i].BufferType == SECBUFFER_EXTRA)
      return buffers[i].cbBuffer;
  }
  return 0;
}

}  // namespace

struct TIdTLSEngine::TImpl {
  explicit TImpl(const TIdTLSOptions& options) : trust(options) {}
  ~TImpl() {
    if (have_context)
      DeleteSecurityContext(&context);
    if (have_credentials)
      FreeCredentialsHandle(&credentials);
  }

  TIdTLSTrust trust;
  std::string target;  // the name for the server name indication, if any
  CredHandle credentials = {};
  bool have_credentials = false;
  CtxtHandle context = {};
  bool have_context = false;
  SecPkgContext_StreamSizes sizes = {};

  std::string incoming;  // ciphertext fed and not yet taken by Schannel
  std::string outgoing;  // ciphertext for the peer
  std::string plain;     // decrypted and not yet read, from plain_at on
  std::size_t plain_at = 0;

  bool established = false;
  bool ended = false;   // the peer's stream has ended
  bool closed = false;  // the peer ended the session
  std::string failure;

  TStatus Fail(const std::string& why) {
    if (failure.empty())
      failure = why;
    return TStatus::kFailed;
  }

  void AcquireCredentials();
  SECURITY_STATUS Step(SecBufferDesc* input, std::size_t& extra);
  TStatus Finish();
  TStatus Decrypt();
  TStatus Fill();
};

void TIdTLSEngine::TImpl::AcquireCredentials() {
  SCHANNEL_CRED credential = {};
  credential.dwVersion = SCHANNEL_CRED_VERSION;
  credential.grbitEnabledProtocols = SP_PROT_TLS1_2_CLIENT;
  credential.dwFlags = SCH_CRED_MANUAL_CRED_VALIDATION |
                       SCH_CRED_NO_DEFAULT_CREDS | SCH_CRED_NO_SERVERNAME_CHECK;
  TimeStamp expiry;
  const SECURITY_STATUS status = AcquireCredentialsHandleA(
      nullptr, const_cast<char*>(UNISP_NAME_A), SECPKG_CRED_OUTBOUND, nullptr,
      &credential, nullptr, nullptr, &credentials, &expiry);
  if (status != SEC_E_OK)
    throw EIdTLSError(Describe("no TLS credentials", status));
  have_credentials = true;
}

// One call of the handshake with `input` (none for the first one); queues
// the token it makes for the peer. `extra` is how much of the input is left.
SECURITY_STATUS TIdTLSEngine::TImpl::Step(SecBufferDesc* input,
                                          std::size_t& extra) {
  SecBuffer token = {0, SECBUFFER_TOKEN, nullptr};
  SecBufferDesc output = {SECBUFFER_VERSION, 1, &token};
  unsigned long attributes = 0;
  TimeStamp expiry;
  const SECURITY_STATUS status = InitializeSecurityContextA(
      &credentials, have_context ? &context : nullptr,
      target.empty() ? nullptr : target.data(), kContextRequest, 0, 0, input, 0,
      &context, &output, &attributes, &expiry);
  if (!have_context)
    have_context = SUCCEEDED(status);
  if (token.pvBuffer != nullptr) {
    outgoing.append(static_cast<const char*>(token.pvBuffer), token.cbBuffer);
    FreeContextBuffer(token.pvBuffer);
  }
  extra = input != nullptr ? ExtraSize(input->pBuffers, input->cBuffers) : 0;
  return status;
}

// The handshake is through: the certificate decides.
TIdTLSEngine::TStatus TIdTLSEngine::TImpl::Finish() {
  PCCERT_CONTEXT certificate = nullptr;
  SECURITY_STATUS status = QueryContextAttributesA(
      &context, SECPKG_ATTR_REMOTE_CERT_CONTEXT, &certificate);
  if (status != SEC_E_OK || certificate == nullptr)
    return Fail(Describe("certificate: none from the server", status));
  const std::string verdict = trust.Check(certificate);
  CertFreeCertificateContext(certificate);
  if (!verdict.empty())
    return Fail(verdict);
  status = QueryContextAttributesA(&context, SECPKG_ATTR_STREAM_SIZES, &sizes);
  if (status != SEC_E_OK)
    return Fail(Describe("no record sizes", status));
  established = true;
  return TStatus::kOk;
}

// Decrypts the next record held in `incoming` onto `plain`.
TIdTLSEngine::TStatus TIdTLSEngine::TImpl::Decrypt() {
  if (incoming.empty())
    return ended ? TStatus::kClosed : TStatus::kNeedInput;
  if (!CanBeginRecord(incoming))
    return Fail("not a TLS record");
  SecBuffer buffers[4] = {{static_cast<unsigned long>(incoming.size()),
                           SECBUFFER_DATA, incoming.data()},
                          {0, SECBUFFER_EMPTY, nullptr},
                          {0, SECBUFFER_EMPTY, nullptr},
                          {0, SECBUFFER_EMPTY, nullptr}};
  SecBufferDesc message = {SECBUFFER_VERSION, 4, buffers};
  const SECURITY_STATUS status = DecryptMessage(&context, &message, 0, nullptr);
  if (status == SEC_E_INCOMPLETE_MESSAGE)
    return ended ? TStatus::kClosed : TStatus::kNeedInput;
  if (status == SEC_I_CONTEXT_EXPIRED) {
    closed = true;
    return TStatus::kClosed;
  }
  if (status != SEC_E_OK)
    return Fail(Describe("a record could not be decrypted", status));
  if (plain_at == plain.size()) {
    plain.clear();
    plain_at = 0;
  }
  for (const SecBuffer& buffer : buffers) {
    if (buffer.BufferType == SECBUFFER_DATA)
      plain.append(static_cast<const char*>(buffer.pvBuffer), buffer.cbBuffer);
  }
  incoming.erase(0, incoming.size() - ExtraSize(buffers, 4));
  return TStatus::kOk;
}

// Decrypts until plaintext is held or a record cannot be had.
TIdTLSEngine::TStatus TIdTLSEngine::TImpl::Fill() {
  if (!failure.empty())
    return TStatus::kFailed;
  if (!established)
    return Fail("the handshake is not done");
  while (plain_at == plain.size()) {
    if (closed)
      return TStatus::kClosed;
    const TStatus status = Decrypt();
    if (status != TStatus::kOk)
      return status;
  }
  return TStatus::kOk;
}

TIdTLSEngine::TIdTLSEngine(const TIdTLSOptions& options)
    : impl_(std::make_unique<TImpl>(options)) {
  if (!options.PeerIsAddress)
    impl_->target = options.PeerName;
  impl_->AcquireCredentials();
}

TIdTLSEngine::~TIdTLSEngine() = default;

TIdTLSEngine::TStatus TIdTLSEngine::Handshake() {
  TImpl& s = *impl_;
  if (!s.failure.empty())
    return TStatus::kFailed;
  if (s.established)
    return TStatus::kOk;
  // A handshake takes a few calls per flight; a provider that keeps asking
  // for more without taking input is not followed for ever.
  for (int call = 0; call < 16; ++call) {
    const bool first = !s.have_context;
    if (!first && s.incoming.empty()) {
      return s.ended ? s.Fail("the stream ended during the handshake")
                     : TStatus::kNeedInput;
    }
    if (!CanBeginRecord(s.incoming))
      return s.Fail("the handshake failed: not a TLS record");
    SecBuffer buffers[2] = {{static_cast<unsigned long>(s.incoming.size()),
                             SECBUFFER_TOKEN, s.incoming.data()},
                            {0, SECBUFFER_EMPTY, nullptr}};
    SecBufferDesc input = {SECBUFFER_VERSION, 2, buffers};
    std::size_t extra = 0;
    const SECURITY_STATUS status = s.Step(first ? nullptr : &input, extra);
    if (status == SEC_E_INCOMPLETE_MESSAGE) {
      return s.ended ? s.Fail("the stream ended during the handshake")
                     : TStatus::kNeedInput;
    }
    // The server asked for a client certificate: the same input again goes
    // on without one.
    if (status == SEC_I_INCOMPLETE_CREDENTIALS)
      continue;
    if (!first)
      s.incoming.erase(0, s.incoming.size() - extra);
    if (status == SEC_E_OK)
      return s.Finish();
    if (status != SEC_I_CONTINUE_NEEDED)
      return s.Fail(Describe("the handshake failed", status));
  }
  return s.Fail("the handshake does not advance");
}

void TIdTLSEngine::Feed(const char* bytes, std::size_t size) {
  impl_->incoming.append(bytes, size);
}

void TIdTLSEngine::FeedEnd() { impl_->ended = true; }

void TIdTLSEngine::TakeOutgoing(std::string& out) {
  if (out.empty()) {
    out.swap(impl_->outgoing);
  } else {
    out += impl_->outgoing;
    impl_->outgoing.clear();
  }
}

TIdTLSEngine::TStatus TIdTLSEngine::Read(char* into, std::size_t size,
                                         std::size_t& got) {
  got = 0;
  const TStatus status = impl_->Fill();
  if (status != TStatus::kOk)
    return status;
  TImpl& s = *impl_;
  got = std::min(size, s.plain.size() - s.plain_at);
  std::memcpy(into, s.plain.data() + s.plain_at, got);
  s.plain_at += got;
  return TStatus::kOk;
}

TIdTLSEngine::TStatus TIdTLSEngine::Peek() { return impl_->Fill(); }

bool TIdTLSEngine::Write(const char* bytes, std::size_t size) {
  TImpl& s = *impl_;
  if (!s.established || !s.failure.empty())
    return false;
  const std::size_t header = s.sizes.cbHeader;
  const std::size_t trailer = s.sizes.cbTrailer;
  while (size > 0) {
    const std::size_t part =
        std::min<std::size_t>(size, s.sizes.cbMaximumMessage);
    const std::size_t start = s.outgoing.size();
    s.outgoing.resize(start + header + part + trailer);
    char* record = s.outgoing.data() + start;
    std::memcpy(record + header, bytes, part);
    SecBuffer buffers[4] = {
        {static_cast<unsigned long>(header), SECBUFFER_STREAM_HEADER, record},
        {static_cast<unsigned long>(part), SECBUFFER_DATA, record + header},
        {static_cast<unsigned long>(trailer), SECBUFFER_STREAM_TRAILER,
         record + header + part},
        {0, SECBUFFER_EMPTY, nullptr}};
    SecBufferDesc message = {SECBUFFER_VERSION, 4, buffers};
    const SECURITY_STATUS status = EncryptMessage(&s.context, 0, &message, 0);
    if (status != SEC_E_OK) {
      s.outgoing.resize(start);
      s.Fail(Describe("a record could not be encrypted", status));
      return false;
    }
    s.outgoing.resize(start + buffers[0].cbBuffer + buffers[1].cbBuffer +
                      buffers[2].cbBuffer);
    bytes += part;
    size -= part;
  }
  return true;
}

void TIdTLSEngine::Close() {
  TImpl& s = *impl_;
  if (!s.established || !s.failure.empty() || s.closed)
    return;
  DWORD shutdown = SCHANNEL_SHUTDOWN;
  SecBuffer token = {sizeof shutdown, SECBUFFER_TOKEN, &shutdown};
  SecBufferDesc control = {SECBUFFER_VERSION, 1, &token};
  if (ApplyControlToken(&s.context, &control) != SEC_E_OK)
    return;
  std::size_t ignored = 0;
  s.Step(nullptr, ignored);
}

std::string TIdTLSEngine::Failure() const { return impl_->failure; }

std::string TIdTLSEngine::Version() const {
  // Named as OpenSSL names them, so a trace reads the same on both.
  SecPkgContext_ConnectionInfo info = {};
  if (QueryContextAttributesA(&impl_->context, SECPKG_ATTR_CONNECTION_INFO,
                              &info) != SEC_E_OK)
    return "TLS";
  if (info.dwProtocol & SP_PROT_TLS1_3_CLIENT)
    return "TLSv1.3";
  if (info.dwProtocol & SP_PROT_TLS1_2_CLIENT)
    return "TLSv1.2";
  return "TLS";
}
