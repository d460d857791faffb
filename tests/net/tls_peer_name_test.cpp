// Which certificate names stand for which peer, on every platform.
#include "net/tls_peer_name.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TIdTLSOptions Peer(const std::string& name, bool address) {
  TIdTLSOptions options;
  options.PeerName = name;
  options.PeerIsAddress = address;
  return options;
}

TIdCertificateNames Dns(std::initializer_list<std::string> names) {
  TIdCertificateNames certificate;
  certificate.DnsNames = names;
  return certificate;
}

// A trailing dot on the host is not stripped, so it misses. A wildcard counts only as the whole
// first label and covers exactly one label; otherwise the pattern is compared literally and so
// fails for these hosts.
TEST(IssuedForPeer, HostNamesAndWildcards) {
  struct Case {
    std::string pattern;
    std::string host;
    bool issued;
  } cases[] = {
      {"pop.veldin.test", "pop.veldin.test", true},
      {"pop.veldin.test", "POP.Veldin.TEST", true},
      {"pop.veldin.test", "pop.veldin.test.", false},
      {"pop.veldin.test", "mail.veldin.test", false},
      {"*.veldin.test", "pop.veldin.test", true},
      {"*.Veldin.Test", "pop-3.veldin.test", true},
      // Exactly one label.
      {"*.veldin.test", "a.pop.veldin.test", false},
      {"*.veldin.test", "veldin.test", false},
      // Too wide, partial or not in the first label: only literal.
      {"*.test", "veldin.test", false},
      {"p*.veldin.test", "pop.veldin.test", false},
      {"*pop.veldin.test", "pop.veldin.test", false},
      {"pop.*.test", "pop.veldin.test", false},
      {"*.veld_in.test", "pop.veld_in.test", false},
      // A NUL inside a name is never part of a match.
      {std::string("pop.veldin.test\0", 16), "pop.veldin.test", false},
      {std::string("pop\0veldin.test", 15), std::string("pop\0veldin.test", 15),
       false},
  };
  // The sixteen-byte pattern ends in a NUL after a name that would otherwise match, and the
  // fifteen-byte name has a NUL in place of a dot on both sides; both are refused.
  for (const Case& c : cases) {
    EXPECT_EQ(IssuedForPeer(Dns({c.pattern}), Peer(c.host, false)), c.issued)
        << c.pattern << " for " << c.host;
  }
}

// Common names are a fallback: an address entry does not switch them off, but one DNS name does,
// after which only the DNS names decide.
TEST(IssuedForPeer, CommonNameCountsOnlyWithoutDnsNames) {
  TIdCertificateNames certificate;
  certificate.CommonNames = {"pop.veldin.test"};
  EXPECT_TRUE(IssuedForPeer(certificate, Peer("pop.veldin.test", false)));
  // Address entries hold raw address bytes, four of them here.
  certificate.Addresses = {std::string("\x7f\0\0\x07", 4)};
  EXPECT_TRUE(IssuedForPeer(certificate, Peer("pop.veldin.test", false)));
  certificate.DnsNames = {"mail.veldin.test"};
  EXPECT_FALSE(IssuedForPeer(certificate, Peer("pop.veldin.test", false)));
  EXPECT_TRUE(IssuedForPeer(certificate, Peer("mail.veldin.test", false)));
}

TEST(IssuedForPeer, AddressesMatchAddressEntriesOnly) {
  TIdCertificateNames certificate;
  certificate.Addresses = {std::string("\x7f\0\0\x07", 4)};
  certificate.DnsNames = {"127.0.0.8"};
  certificate.CommonNames = {"127.0.0.9"};
  EXPECT_TRUE(IssuedForPeer(certificate, Peer("127.0.0.7", true)));
  // With the address flag set, the DNS and common names spelled as addresses are ignored, and an
  // empty peer matches nothing.
  for (const char* other : {"127.0.0.8", "127.0.0.9", "127.0.7.0", ""}) {
    EXPECT_FALSE(IssuedForPeer(certificate, Peer(other, true))) << other;
  }
  // The address written as a name is no match for its address entry.
  EXPECT_FALSE(IssuedForPeer(certificate, Peer("127.0.0.7", false)));
  EXPECT_TRUE(IssuedForPeer(certificate, Peer("127.0.0.8", false)));
}

}  // namespace
