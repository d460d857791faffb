// The Windows engine's certificate checks, on the throw-away certificates
// certs.sh makes in VELDIN_TEST_CERTS_DIR before the test starts.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "net/exceptions.h"
#include "net/tls/trust-schannel.h"

namespace {

// Resolves a name relative to VELDIN_TEST_CERTS_DIR, so a row's "other/name.pem" lands in a
// subdirectory of it.
std::string Path(const std::string& file) {
  return std::string(VELDIN_TEST_CERTS_DIR) + "/" + file;
}

// Deleter for TCertificate: it releases the context that Presented returns, and with it the hold
// that context keeps on its memory store.
struct TCertificateFree {
  void operator()(PCCERT_CONTEXT certificate) const {
    CertFreeCertificateContext(certificate);
  }
};
using TCertificate = std::unique_ptr<const CERT_CONTEXT, TCertificateFree>;

// Decodes a PEM file to DER with the usual two calls: the first, with no buffer, only reports the
// size needed, and the second fills the buffer.
std::vector<BYTE> Der(const std::string& file) {
  std::ifstream in(Path(file), std::ios::binary);
  const std::string pem(std::istreambuf_iterator<char>(in), {});
  DWORD size = 0;
  CryptStringToBinaryA(pem.data(), static_cast<DWORD>(pem.size()),
                       CRYPT_STRING_BASE64HEADER, nullptr, &size, nullptr,
                       nullptr);
  std::vector<BYTE> der(size);
  // A missing or unreadable file leaves size at 0, and a failed second call leaves the bytes
  // unusable; either way the caller gets an empty vector.
  if (size == 0 ||
      !CryptStringToBinaryA(pem.data(), static_cast<DWORD>(pem.size()),
                            CRYPT_STRING_BASE64HEADER, der.data(), &size,
                            nullptr, nullptr)) {
    der.clear();
  }
  return der;
}

// The certificate of PEM file `cert` as a server presents it, in a store
// with the other certificates it sends (`chain`, if any).
TCertificate Presented(const std::string& cert, const char* chain) {
  HCERTSTORE store = CertOpenStore(CERT_STORE_PROV_MEMORY, 0, 0, 0, nullptr);
  PCCERT_CONTEXT presented = nullptr;
  // The leaf is added first, so only its context comes back through presented; a chain certificate
  // is added with no context asked for and stays only in the store.
  for (const std::string& file : {cert, std::string(chain ? chain : "")}) {
    if (file.empty())
      continue;
    const std::vector<BYTE> der = Der(file);
    CertAddEncodedCertificateToStore(
        store, X509_ASN_ENCODING, der.data(), static_cast<DWORD>(der.size()),
        CERT_STORE_ADD_ALWAYS, presented == nullptr ? &presented : nullptr);
  }
  // The certificate keeps the store open.
  CertCloseStore(store, 0);
  return TCertificate(presented);
}

// An empty ca_file stays empty instead of becoming the directory path, which is how a row asks for
// the system's store.
TIdTLSOptions Options(const std::string& ca_file, const std::string& peer,
                      bool address) {
  TIdTLSOptions options;
  options.CAFile = ca_file.empty() ? "" : Path(ca_file);
  options.PeerName = peer;
  options.PeerIsAddress = address;
  return options;
}

// The rows show case-insensitive names, a wildcard for exactly one label, and address certificates
// that count only when the peer is flagged as an address. Authorities come from the CAFile alone:
// other/ca.pem sent by the server does not vouch for other/name.pem, while both.pem as CAFile
// does.
TEST(TlsTrust, AcceptsOnlyCertificatesForThePeerFromTheCaFile) {
  struct Case {
    const char* cert;
    const char* chain;    // also sent by the server
    const char* ca_file;  // empty: the system's store
    const char* peer;
    bool address;
    bool accepted;
  } cases[] = {
      {"name.pem", nullptr, "ca.pem", "pop.veldin.test", false, true},
      {"name.pem", nullptr, "ca.pem", "POP.Veldin.Test", false, true},
      {"name.pem", nullptr, "ca.pem", "mail.veldin.test", false, false},
      {"wild.pem", nullptr, "ca.pem", "pop.veldin.test", false, true},
      {"wild.pem", nullptr, "ca.pem", "a.pop.veldin.test", false, false},
      {"ip.pem", nullptr, "ca.pem", "127.0.0.7", true, true},
      {"ip.pem", nullptr, "ca.pem", "127.0.0.8", true, false},
      {"ip.pem", nullptr, "ca.pem", "127.0.0.7", false, false},
      {"name.pem", nullptr, "ca.pem", "127.0.0.7", true, false},
      // Only the CAFile's authorities count, every one of them.
      {"other/name.pem", nullptr, "ca.pem", "pop.veldin.test", false, false},
      {"other/name.pem", "other/ca.pem", "ca.pem", "pop.veldin.test", false,
       false},
      {"other/name.pem", nullptr, "both.pem", "pop.veldin.test", false, true},
      {"name.pem", nullptr, "both.pem", "pop.veldin.test", false, true},
      {"name.pem", nullptr, "", "pop.veldin.test", false, false},
      {"name.pem", "ca.pem", "", "pop.veldin.test", false, false},
  };
  for (const Case& c : cases) {
    // Labels the row, for example "other/name.pem with other/ca.pem under ca.pem for
    // pop.veldin.test".
    const std::string row =
        std::string(c.cert) + (c.chain ? std::string(" with ") + c.chain : "") +
        " under " + (*c.ca_file ? c.ca_file : "the system") + " for " + c.peer;
    const TCertificate certificate = Presented(c.cert, c.chain);
    ASSERT_TRUE(certificate) << row;
    const TIdTLSTrust trust(Options(c.ca_file, c.peer, c.address));
    // An empty verdict means accepted; a refusal's text must begin with "certificate", which rfind
    // at position 0 checks.
    const std::string verdict = trust.Check(certificate.get());
    EXPECT_EQ(verdict.empty(), c.accepted) << row << ": " << verdict;
    if (!c.accepted) {
      EXPECT_EQ(verdict.rfind("certificate", 0), 0u) << row << ": " << verdict;
    }
  }
}

// Each of these settings fails in the constructor: a missing file, name.key, a path cut by an
// embedded NUL (the seven-byte "ca\0.pem"), an empty peer name, and a host name flagged as an
// address.
TEST(TlsTrust, UnusableSettingsAreRefusedBeforeAnyHandshake) {
  const TIdTLSOptions cases[] = {
      Options("missing.pem", "pop.veldin.test", false),
      Options("name.key", "pop.veldin.test", false),
      Options(std::string("ca\0.pem", 7), "pop.veldin.test", false),
      Options("ca.pem", "", false),
      Options("ca.pem", "pop.veldin.test", true),
  };
  for (const TIdTLSOptions& options : cases) {
    EXPECT_THROW(TIdTLSTrust trust(options), EIdTLSError)
        << options.CAFile << " for " << options.PeerName;
  }
}

}  // namespace
