#pragma once

// clang-format off
#include <windows.h>
#include <wincrypt.h>
// clang-format on

#include <string>

#include "net/tls/engine.h"

// Whom an engine on the Windows certificate functions believes: a server
// certificate is accepted when its chain ends in a trusted root and it is
// issued for the expected peer. The trusted roots are the system's store,
// or only the certificates of the CAFile when there is one.
class TIdTLSTrust {
 public:
  // Raises EIdTLSError when the CAFile cannot be read or holds no
  // certificate, or the peer is not a usable name or address.
  explicit TIdTLSTrust(const TIdTLSOptions& options);
  ~TIdTLSTrust();
  TIdTLSTrust(const TIdTLSTrust&) = delete;
  TIdTLSTrust& operator=(const TIdTLSTrust&) = delete;

  // Empty when `certificate`, with the other certificates the server sent
  // (its store), is accepted; else why not, beginning with "certificate".
  std::string Check(PCCERT_CONTEXT certificate) const;

 private:
  std::string CheckChain(PCCERT_CONTEXT certificate) const;
  // Null on failure (GetLastError tells why); CertFreeCertificateChain it.
  PCCERT_CHAIN_CONTEXT BuildChain(PCCERT_CONTEXT certificate) const;
  bool EndsInAuthority(PCCERT_CHAIN_CONTEXT chain) const;

  TIdTLSOptions options_;
  HCERTSTORE authorities_ = nullptr;  // the CAFile's; none: the system's
};
