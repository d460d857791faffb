#pragma once

#include <string>
#include <vector>

#include "net/tls_engine.h"

// The names a server certificate is issued for, as engines that check the
// name themselves take them from it.
struct TIdCertificateNames {
  // Subject alternative names of type DNS, as written in the certificate.
  std::vector<std::string> DnsNames;
  // Subject alternative names of type IP: 4 or 16 bytes, network order.
  std::vector<std::string> Addresses;
  // The common names of the subject, consulted only when there is no DNS
  // name at all.
  std::vector<std::string> CommonNames;
};

// Whether a certificate with `names` is issued for the peer of `options`.
// A host name matches a name case-insensitively, or a wildcard that is the
// whole first label of a name with at least three labels ("*.example.net"),
// standing for exactly one label. An address matches address entries only.
bool IssuedForPeer(const TIdCertificateNames& names,
                   const TIdTLSOptions& options);
