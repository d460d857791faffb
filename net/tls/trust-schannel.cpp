// Certificate chains are built and judged by the system; the peer's name
// is matched by the same rules on every platform (net/tls/peer_name.h),
// since the system's own name check differs between versions.
#include "net/tls/trust-schannel.h"

#include <cstdio>
#include <memory>
#include <vector>

#include "net/exceptions.h"
#include "net/tls/ca_file.h"
#include "net/tls/peer_name.h"
#include "net/tls/pem.h"

namespace {

// Every decode, add and find below uses this same encoding pair.
constexpr DWORD kEncoding = X509_ASN_ENCODING | PKCS_7_ASN_ENCODING;

// The DER bytes of one PEM block ("-----BEGIN ...-----" to "-----END").
bool Decode(const std::string& block, std::vector<BYTE>& der) {
  // The first call, with no buffer, only reports the decoded size; `der` is sized to it before the
  // second call writes the bytes.
  DWORD size = 0;
  if (!CryptStringToBinaryA(block.data(), static_cast<DWORD>(block.size()),
                            CRYPT_STRING_BASE64HEADER, nullptr, &size, nullptr,
                            nullptr)) {
    return false;
  }
  der.resize(size);
  return CryptStringToBinaryA(block.data(), static_cast<DWORD>(block.size()),
                              CRYPT_STRING_BASE64HEADER, der.data(), &size,
                              nullptr, nullptr) != 0;
}

// Puts every certificate of the PEM text into `store`; their number, or -1
// when one of them is damaged. Other blocks (keys, lists) are passed over.
int AddCertificates(const std::string& text, HCERTSTORE store) {
  std::vector<std::string> blocks;
  // A block without its end marker fails the whole text rather than being skipped.
  if (!SplitCertificates(text, blocks))
    return -1;
  std::vector<BYTE> der;
  for (const std::string& block : blocks) {
    // `der` is reused for each block; CERT_STORE_ADD_USE_EXISTING keeps a certificate already in
    // the store instead of failing on a duplicate.
    if (!Decode(block, der) ||
        !CertAddEncodedCertificateToStore(
            store, kEncoding, der.data(), static_cast<DWORD>(der.size()),
            CERT_STORE_ADD_USE_EXISTING, nullptr)) {
      return -1;
    }
  }
  // Zero when the text holds no certificate block at all, which the constructor treats as an
  // error.
  return static_cast<int>(blocks.size());
}

// Deleter for memory that CryptDecodeObjectEx allocates under CRYPT_DECODE_ALLOC_FLAG, which with
// no decode parameters comes from LocalAlloc.
struct TLocalFree {
  void operator()(void* memory) const { LocalFree(memory); }
};

// Decodes `blob` as `type` into one allocation that the returned pointer owns and frees; null when
// decoding fails.
template <typename T>
std::unique_ptr<T, TLocalFree> DecodeObject(LPCSTR type,
                                            const CRYPT_DATA_BLOB& blob) {
  void* decoded = nullptr;
  DWORD size = 0;
  if (!CryptDecodeObjectEx(kEncoding, type, blob.pbData, blob.cbData,
                           CRYPT_DECODE_ALLOC_FLAG, nullptr, &decoded, &size)) {
    return nullptr;
  }
  return std::unique_ptr<T, TLocalFree>(static_cast<T*>(decoded));
}

// Takes only the DNS and IP entries of the subject alternative name extension; a certificate
// without that extension, or with one that does not decode, adds nothing.
void AddAlternativeNames(PCCERT_CONTEXT certificate,
                         TIdCertificateNames& names) {
  const CERT_INFO& info = *certificate->pCertInfo;
  const CERT_EXTENSION* extension = CertFindExtension(
      szOID_SUBJECT_ALT_NAME2, info.cExtension, info.rgExtension);
  if (extension == nullptr)
    return;
  const auto decoded =
      DecodeObject<CERT_ALT_NAME_INFO>(X509_ALTERNATE_NAME, extension->Value);
  if (!decoded)
    return;
  for (DWORD i = 0; i < decoded->cAltEntry; ++i) {
    const CERT_ALT_NAME_ENTRY& entry = decoded->rgAltEntry[i];
    if (entry.dwAltNameChoice == CERT_ALT_NAME_DNS_NAME) {
      names.DnsNames.push_back(
          NameFromWide(entry.pwszDNSName, wcslen(entry.pwszDNSName)));
    } else if (entry.dwAltNameChoice == CERT_ALT_NAME_IP_ADDRESS) {
      // IP entries keep their raw bytes, to be compared byte for byte with the peer's address.
      names.Addresses.emplace_back(
          reinterpret_cast<const char*>(entry.IPAddress.pbData),
          entry.IPAddress.cbData);
    }
  }
}

void AddCommonNames(PCCERT_CONTEXT certificate, TIdCertificateNames& names) {
  const auto subject = DecodeObject<CERT_NAME_INFO>(
      X509_UNICODE_NAME, certificate->pCertInfo->Subject);
  if (!subject)
    return;
  for (DWORD i = 0; i < subject->cRDN; ++i) {
    const CERT_RDN& rdn = subject->rgRDN[i];
    for (DWORD j = 0; j < rdn.cRDNAttr; ++j) {
      const CERT_RDN_ATTR& attr = rdn.rgRDNAttr[j];
      // Every common name attribute of every relative name is collected; X509_UNICODE_NAME decodes
      // values as wide strings, so the byte count divided by the unit size gives the length.
      if (std::string(attr.pszObjId) == szOID_COMMON_NAME) {
        names.CommonNames.push_back(
            NameFromWide(reinterpret_cast<const wchar_t*>(attr.Value.pbData),
                         attr.Value.cbData / sizeof(wchar_t)));
      }
    }
  }
}

// Both lists are filled; IssuedForPeer chooses between the DNS names and the common names.
TIdCertificateNames NamesOf(PCCERT_CONTEXT certificate) {
  TIdCertificateNames names;
  AddAlternativeNames(certificate, names);
  AddCommonNames(certificate, names);
  return names;
}

// Eight zero-padded hex digits, e.g. 255 gives "0x000000ff"; 16 bytes hold the ten characters and
// the NUL.
std::string Hex(DWORD value) {
  char text[16];
  snprintf(text, sizeof text, "0x%08lx", static_cast<unsigned long>(value));
  return text;
}

// What the system's policy for a server's chain finds wrong with `chain`,
// 0 if nothing. The name is left to IssuedForPeer.
DWORD ServerPolicyRefusal(PCCERT_CHAIN_CONTEXT chain, bool allow_unknown_ca) {
  SSL_EXTRA_CERT_CHAIN_POLICY_PARA server = {};
  server.cbSize = sizeof server;
  server.dwAuthType = AUTHTYPE_SERVER;
  CERT_CHAIN_POLICY_PARA policy = {};
  policy.cbSize = sizeof policy;
  policy.pvExtraPolicyPara = &server;
  // With a CAFile the root is not in the system's store, so the policy is told to accept an
  // unknown authority; CheckChain has already required a CAFile root by then.
  if (allow_unknown_ca)
    policy.dwFlags = CERT_CHAIN_POLICY_ALLOW_UNKNOWN_CA_FLAG;
  CERT_CHAIN_POLICY_STATUS status = {};
  status.cbSize = sizeof status;
  if (!CertVerifyCertificateChainPolicy(CERT_CHAIN_POLICY_SSL, chain, &policy,
                                        &status)) {
    // A failed call never returns 0, which would read as accepted: when there is no last error,
    // CERT_E_CHAINING is returned instead.
    const DWORD error = GetLastError();
    return error != 0 ? error : static_cast<DWORD>(CERT_E_CHAINING);
  }
  return status.dwError;
}

}  // namespace

TIdTLSTrust::TIdTLSTrust(const TIdTLSOptions& options) : options_(options) {
  // The peer is checked before the CAFile is read, so an unusable peer fails without touching the
  // file.
  if (!UsablePeer(options))
    throw EIdTLSError("not a usable peer: " + options.PeerName);
  // Without a CAFile, `authorities_` stays null and the system's roots are used.
  if (options.CAFile.empty())
    return;
  const std::string text = ReadCAFile(options.CAFile);
  authorities_ = CertOpenStore(CERT_STORE_PROV_MEMORY, 0, 0, 0, nullptr);
  if (authorities_ == nullptr)
    throw EIdTLSError("no certificate store");
  if (AddCertificates(text, authorities_) <= 0) {
    // The destructor does not run for a constructor that throws, so the store is closed here.
    CertCloseStore(authorities_, 0);
    throw EIdTLSError("no certificates in " + options.CAFile);
  }
}

TIdTLSTrust::~TIdTLSTrust() {
  if (authorities_ != nullptr)
    CertCloseStore(authorities_, 0);
}

std::string TIdTLSTrust::Check(PCCERT_CONTEXT certificate) const {
  // A chain failure is reported before, and instead of, a name mismatch.
  const std::string chain = CheckChain(certificate);
  if (!chain.empty())
    return chain;
  if (!IssuedForPeer(NamesOf(certificate), options_))
    return "certificate: not issued for " + options_.PeerName;
  return "";
}

std::string TIdTLSTrust::CheckChain(PCCERT_CONTEXT certificate) const {
  PCCERT_CHAIN_CONTEXT chain = BuildChain(certificate);
  if (chain == nullptr)
    return "certificate: no chain (" + Hex(GetLastError()) + ")";
  DWORD errors = chain->TrustStatus.dwErrorStatus;
  std::string verdict;
  if (authorities_ != nullptr) {
    if (!EndsInAuthority(chain))
      verdict = "certificate: not issued by a CAFile authority";
    // CAFile roots are not in the system's root store, so that error bit is cleared once
    // EndsInAuthority has judged the root; every other error bit still refuses the chain.
    errors &= ~static_cast<DWORD>(CERT_TRUST_IS_UNTRUSTED_ROOT);
  }
  // The first failing test sets the verdict: the CAFile authority, then the trust errors, then the
  // policy.
  if (verdict.empty() && errors != 0)
    verdict = "certificate: chain not trusted (" + Hex(errors) + ")";
  if (verdict.empty()) {
    const DWORD refusal = ServerPolicyRefusal(chain, authorities_ != nullptr);
    if (refusal != 0)
      verdict = "certificate: refused (" + Hex(refusal) + ")";
  }
  CertFreeCertificateChain(chain);
  return verdict;
}

PCCERT_CHAIN_CONTEXT TIdTLSTrust::BuildChain(PCCERT_CONTEXT certificate) const {
  // With a CAFile its certificates may complete the chain, and nothing is
  // fetched from elsewhere: the chain ends in them or is refused.
  HCERTSTORE extra = certificate->hCertStore;
  HCERTSTORE collection = nullptr;
  DWORD flags = 0;
  // The collection lets chain building find intermediates and roots among both the server's
  // certificates and the CAFile's.
  if (authorities_ != nullptr) {
    collection = CertOpenStore(CERT_STORE_PROV_COLLECTION, 0, 0, 0, nullptr);
    if (collection == nullptr)
      return nullptr;
    CertAddStoreToCollection(collection, certificate->hCertStore, 0, 0);
    CertAddStoreToCollection(collection, authorities_, 0, 0);
    extra = collection;
    flags = CERT_CHAIN_CACHE_ONLY_URL_RETRIEVAL |
            CERT_CHAIN_DISABLE_AUTH_ROOT_AUTO_UPDATE;
  }
  // The chain is requested for server authentication; the API's identifier list is non-const,
  // hence the cast.
  LPSTR server_auth = const_cast<LPSTR>(szOID_PKIX_KP_SERVER_AUTH);
  CERT_CHAIN_PARA para = {};
  para.cbSize = sizeof para;
  para.RequestedUsage.dwType = USAGE_MATCH_TYPE_AND;
  para.RequestedUsage.Usage.cUsageIdentifier = 1;
  para.RequestedUsage.Usage.rgpszUsageIdentifier = &server_auth;
  PCCERT_CHAIN_CONTEXT chain = nullptr;
  if (!CertGetCertificateChain(nullptr, certificate, nullptr, extra, &para,
                               flags, nullptr, &chain)) {
    chain = nullptr;
  }
  if (collection != nullptr)
    CertCloseStore(collection, 0);
  return chain;
}

bool TIdTLSTrust::EndsInAuthority(PCCERT_CHAIN_CONTEXT chain) const {
  // Only the first simple chain is examined; an empty chain cannot end in an authority.
  if (chain->cChain == 0 || chain->rgpChain[0]->cElement == 0)
    return false;
  const CERT_SIMPLE_CHAIN& simple = *chain->rgpChain[0];
  PCCERT_CONTEXT root = simple.rgpElement[simple.cElement - 1]->pCertContext;
  // CERT_FIND_EXISTING looks for a certificate identical to the chain's last one; the context it
  // returns is a reference that is released right away.
  PCCERT_CONTEXT found = CertFindCertificateInStore(
      authorities_, kEncoding, 0, CERT_FIND_EXISTING, root, nullptr);
  if (found == nullptr)
    return false;
  CertFreeCertificateContext(found);
  // The last certificate of a chain is a root only when it signed itself.
  return (simple.rgpElement[simple.cElement - 1]->TrustStatus.dwInfoStatus &
          CERT_TRUST_IS_SELF_SIGNED) != 0;
}
