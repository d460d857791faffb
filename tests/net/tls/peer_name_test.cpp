// Which certificate names stand for which peer, on every platform.
#include "net/tls/peer_name.h"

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
  for (const Case& c : cases) {
    EXPECT_EQ(IssuedForPeer(Dns({c.pattern}), Peer(c.host, false)), c.issued)
        << c.pattern << " for " << c.host;
  }
}

TEST(IssuedForPeer, CommonNameCountsOnlyWithoutDnsNames) {
  TIdCertificateNames certificate;
  certificate.CommonNames = {"pop.veldin.test"};
  EXPECT_TRUE(IssuedForPeer(certificate, Peer("pop.veldin.test", false)));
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
  for (const char* other : {"127.0.0.8", "127.0.0.9", "127.0.7.0", ""}) {
    EXPECT_FALSE(IssuedForPeer(certificate, Peer(other, true))) << other;
  }
  // An IPv6 peer matches a 16-byte entry of the same address only.
  const std::string loopback6 = std::string(15, '\0') + '\x01';
  EXPECT_FALSE(IssuedForPeer(certificate, Peer("::1", true)));
  certificate.Addresses.push_back(loopback6);
  EXPECT_TRUE(IssuedForPeer(certificate, Peer("::1", true)));
  EXPECT_TRUE(IssuedForPeer(certificate, Peer("0:0::1", true)));
  EXPECT_FALSE(IssuedForPeer(certificate, Peer("::2", true)));
  // The address written as a name is no match for its address entry.
  EXPECT_FALSE(IssuedForPeer(certificate, Peer("127.0.0.7", false)));
  EXPECT_TRUE(IssuedForPeer(certificate, Peer("127.0.0.8", false)));
}

TEST(UsablePeer, AddressesParseAndNamesAreWhole) {
  struct Case {
    std::string peer;
    bool address;
    bool usable;
  } cases[] = {
      {"pop.veldin.test", false, true},
      {"127.0.0.7", false, true},
      {"", false, false},
      {std::string("pop.veldin.test\0.evil", 21), false, false},
      {"127.0.0.7", true, true},
      {"127.0.0", true, false},
      {"127.0.0.256", true, false},
      {"pop.veldin.test", true, false},
      {"", true, false},
      {"::1", true, true},
      {"2001:db8::1", true, true},
      {"[::1]", true, false},
      {"::1::", true, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(UsablePeer(Peer(c.peer, c.address)), c.usable)
        << c.peer << (c.address ? " as an address" : " as a name");
  }
}

// A certificate's name that is not all ASCII must not turn into a name it
// was not issued for: U+0170 cut to its low byte would be "p". The NUL it
// becomes instead never matches (above).
TEST(NameFromWide, OnlyAsciiSurvivesAndTheSizeIsObeyed) {
  struct Case {
    std::wstring wide;
    std::size_t size;
    std::string name;
  } cases[] = {
      {L"pop.veldin.test", 15, "pop.veldin.test"},
      {L"POP.veldin.test", 15, "POP.veldin.test"},
      {L"\u0170op.veldin.test", 15, std::string("\0op.veldin.test", 15)},
      {L"p\u00f6p.veldin.test", 15, std::string("p\0p.veldin.test", 15)},
      {std::wstring(L"pop\0veldin.test", 15), 15,
       std::string("pop\0veldin.test", 15)},
      // Common names come with their size and no terminator.
      {L"pop.veldin.testing", 15, "pop.veldin.test"},
      {L"", 0, ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(NameFromWide(c.wide.data(), c.size), c.name) << c.name;
}

}  // namespace
