#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "net/tls/engine.h"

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

// Whether the peer of `options` can be checked at all: a dotted IPv4 or an
// IPv6 address when it is an address, else a name that is not empty and has
// no NUL.
bool UsablePeer(const TIdTLSOptions& options);

// A name from a certificate in UTF-16 (or wider) code units, for matching:
// ASCII stays, every other unit becomes a NUL, which never matches.
std::string NameFromWide(const wchar_t* text, std::size_t size);
