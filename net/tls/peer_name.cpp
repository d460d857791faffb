/*
 * Decides whether a server certificate's names cover the expected peer, and whether that peer can
 * be checked at all. IssuedForPeer compares an address peer byte for byte with the certificate's
 * IP entries. It compares a name peer with the DNS names, or with the common names when there is
 * no DNS name, through HostMatches. HostMatches treats only a strict "*." pattern as a wildcard
 * and otherwise compares whole names through SameName. NameFromWide turns wide certificate names
 * into bytes in which non-ASCII units can never match.
 */
#include "net/tls/peer_name.h"

#include <string_view>

#include "net/address.h"

namespace {

// Only ASCII capitals are folded; every other byte, those above 0x7f included, stays as it is.
char Lower(char c) { return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c; }

bool IsLetterOrDigit(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
         (c >= '0' && c <= '9');
}

// Byte for byte, ASCII letters in any case; a NUL in a name never matches.
bool SameName(std::string_view pattern, std::string_view host) {
  if (pattern.size() != host.size())
    return false;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] == '\0' || Lower(pattern[i]) != Lower(host[i]))
      return false;
  }
  return true;
}

// A name of letters, digits and inner hyphens whose first label is "*" and
// that has at least two labels after it: only such a name is a wildcard.
bool IsWildcard(std::string_view pattern) {
  if (pattern.size() < 2 || pattern[0] != '*' || pattern[1] != '.')
    return false;
  int dots = 0;
  bool label_start = false;
  bool after_hyphen = false;
  for (std::size_t i = 1; i < pattern.size(); ++i) {
    const char c = pattern[i];
    if (c == '.') {
      if (label_start || after_hyphen)
        return false;
      ++dots;
      label_start = true;
    } else if (c == '-') {
      if (label_start)
        return false;
      after_hyphen = true;
    } else if (IsLetterOrDigit(c)) {
      label_start = false;
      after_hyphen = false;
    } else {
      return false;
    }
  }
  // A last label that is empty or ends in a hyphen fails here: "*.example.net" counts two dots and
  // passes, while "*.net" counts one and is no wildcard.
  return dots >= 2 && !label_start && !after_hyphen;
}

bool HostMatches(std::string_view pattern, std::string_view host) {
  if (!IsWildcard(pattern))
    return SameName(pattern, host);
  const std::string_view suffix = pattern.substr(1);
  if (host.size() <= suffix.size() ||
      !SameName(suffix, host.substr(host.size() - suffix.size()))) {
    return false;
  }
  const std::string_view label = host.substr(0, host.size() - suffix.size());
  for (const char c : label) {
    if (!IsLetterOrDigit(c) && c != '-')
      return false;
  }
  return true;
}

bool AnyHostMatches(const std::vector<std::string>& patterns,
                    const std::string& host) {
  for (const std::string& pattern : patterns) {
    if (HostMatches(pattern, host))
      return true;
  }
  return false;
}

}  // namespace

bool IssuedForPeer(const TIdCertificateNames& names,
                   const TIdTLSOptions& options) {
  if (options.PeerIsAddress) {
    TSocketAddress peer;
    if (!FillAddress(options.PeerName, TAddressFamily::Any, 0, peer) ||
        options.PeerName.empty()) {
      return false;
    }
    // The peer's 4 or 16 address bytes, compared whole with each IP entry of the certificate.
    const std::string wanted(reinterpret_cast<const char*>(peer.Bytes),
                             peer.Family == TAddressFamily::IPv6 ? 16 : 4);
    for (const std::string& address : names.Addresses) {
      if (address == wanted)
        return true;
    }
    return false;
  }
  if (options.PeerName.empty())
    return false;
  return AnyHostMatches(
      names.DnsNames.empty() ? names.CommonNames : names.DnsNames,
      options.PeerName);
}

bool UsablePeer(const TIdTLSOptions& options) {
  if (options.PeerIsAddress) {
    TSocketAddress peer;
    return !options.PeerName.empty() &&
           FillAddress(options.PeerName, TAddressFamily::Any, 0, peer);
  }
  return !options.PeerName.empty() &&
         options.PeerName.find('\0') == std::string::npos;
}

std::string NameFromWide(const wchar_t* text, std::size_t size) {
  std::string name(size, '\0');
  for (std::size_t i = 0; i < size; ++i) {
    // Zero and every unit outside ASCII stay NUL.
    if (text[i] > 0 && text[i] < 0x80)
      name[i] = static_cast<char>(text[i]);
  }
  return name;
}
