// Addresses without the system: IPv6 text in and out, the family rules of
// the filling, and the order a name's addresses are tried in.
#include "net/address.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// One text tried as an address with any family allowed.
struct IPv6Case {
  const char* text;
  // Expected AddressText of the parsed address, or null when the text must be refused.
  const char* written;  // AddressText of the parsed address; null: refused
};

// Lets gtest print the input text for a failing case instead of the struct's raw bytes.
void PrintTo(const IPv6Case& c, std::ostream* os) { *os << c.text; }

class IPv6Rows : public ::testing::TestWithParam<IPv6Case> {};

// Each accepted text must come out as IPv6, so a dotted tail or the all-zero address is still an
// IPv6 address.
TEST_P(IPv6Rows, ParsedAndWrittenBack) {
  const IPv6Case& c = GetParam();
  TSocketAddress address;
  const bool filled = FillAddress(c.text, TAddressFamily::Any, 0, address);
  ASSERT_EQ(filled, c.written != nullptr);
  if (filled) {
    EXPECT_EQ(address.Family, TAddressFamily::IPv6);
    EXPECT_EQ(AddressText(address), c.written);
  }
}

// The written form is lowercase without leading zeros, and the longest run of two or more zero
// groups becomes "::"; in "1:0:0:2:0:0:0:3" the run of three wins. An embedded dotted quad comes
// back as hex groups. Brackets, zone suffixes, host names and wrong group counts are refused.
INSTANTIATE_TEST_SUITE_P(
    Texts, IPv6Rows,
    ::testing::Values(
        IPv6Case{"::1", "::1"}, IPv6Case{"::", "::"},
        IPv6Case{"0:0:0:0:0:0:0:1", "::1"},
        IPv6Case{"2001:DB8:0:0:0:0:0:1", "2001:db8::1"},
        IPv6Case{"2001:db8::0:1", "2001:db8::1"},
        IPv6Case{"fe80::", "fe80::"},
        // One zero group stays "0"; the first of two equal runs is cut.
        IPv6Case{"2001:db8:0:1:1:1:1:1", "2001:db8:0:1:1:1:1:1"},
        IPv6Case{"1:0:0:2:0:0:3:4", "1::2:0:0:3:4"},
        IPv6Case{"1:0:0:2:0:0:0:3", "1:0:0:2::3"},
        IPv6Case{"0001:00ab:0:0:0:0:0:0", "1:ab::"},
        IPv6Case{"::ffff:192.0.2.1", "::ffff:c000:201"},
        IPv6Case{"64:ff9b::10.0.0.1", "64:ff9b::a00:1"},
        IPv6Case{":::1", nullptr}, IPv6Case{"1::2::3", nullptr},
        IPv6Case{"1:2:3:4:5:6:7", nullptr},
        IPv6Case{"1:2:3:4:5:6:7:8:9", nullptr},
        IPv6Case{"1:2:3:4:5:6:7::8", nullptr},
        IPv6Case{"12345::", nullptr}, IPv6Case{"g::1", nullptr},
        IPv6Case{":1", nullptr}, IPv6Case{"1:", nullptr},
        IPv6Case{"::1.2.3", nullptr}, IPv6Case{"::1.2.3.256", nullptr},
        IPv6Case{"::1.2.3.4:1", nullptr}, IPv6Case{"[::1]", nullptr},
        IPv6Case{"::1%1", nullptr}, IPv6Case{"host", nullptr}));

// The port is stored as given. An address of the other family is refused rather than converted,
// and the empty text under Any gives the IPv4 any-address.
TEST(FillAddress, KeepsToTheFamilyAsked) {
  TSocketAddress a;
  EXPECT_TRUE(FillAddress("127.0.0.1", TAddressFamily::IPv4, 110, a));
  EXPECT_EQ(AddressText(a), "127.0.0.1");
  EXPECT_EQ(a.Port, 110);
  EXPECT_FALSE(FillAddress("127.0.0.1", TAddressFamily::IPv6, 110, a));
  EXPECT_FALSE(FillAddress("::1", TAddressFamily::IPv4, 110, a));
  // The empty text is the any-address of the family.
  ASSERT_TRUE(FillAddress("", TAddressFamily::IPv6, 0, a));
  EXPECT_EQ(a.Family, TAddressFamily::IPv6);
  EXPECT_EQ(AddressText(a), "::");
  ASSERT_TRUE(FillAddress("", TAddressFamily::Any, 0, a));
  EXPECT_EQ(AddressText(a), "0.0.0.0");
}

// Bracketed text must hold an IPv6 address, and unbracketed IPv6 text is accepted as it is. IPv4,
// names, empty brackets, and unbalanced or doubled brackets are refused.
TEST(IPv6LiteralOf, TakesTheAddressInsideBrackets) {
  std::string inside;
  EXPECT_TRUE(IPv6LiteralOf("[::1]", inside));
  EXPECT_EQ(inside, "::1");
  EXPECT_TRUE(IPv6LiteralOf("fe80::2", inside));
  EXPECT_EQ(inside, "fe80::2");
  for (const char* text : {"[127.0.0.1]", "[::1", "::1]", "[]", "[host]",
                           "127.0.0.1", "[[::1]]"}) {
    EXPECT_FALSE(IPv6LiteralOf(text, inside)) << text;
  }
}

// Addresses become text so whole lists compare as strings.
std::vector<std::string> Texts(const std::vector<TSocketAddress>& addresses) {
  std::vector<std::string> texts;
  for (const TSocketAddress& a : addresses) texts.push_back(AddressText(a));
  return texts;
}

TEST(ConnectOrder, IPv4FirstThenIPv6EachOnceAndOnlyTheFamilyAsked) {
  std::vector<TSocketAddress> found;
  for (const char* text :
       {"2001:db8::1", "10.0.0.2", "::1", "10.0.0.1", "10.0.0.2"}) {
    TSocketAddress a;
    ASSERT_TRUE(FillAddress(text, TAddressFamily::Any, 0, a));
    found.push_back(a);
  }
  EXPECT_EQ(Texts(ConnectOrder(found, TAddressFamily::Any)),
            (std::vector<std::string>{"10.0.0.2", "10.0.0.1", "2001:db8::1",
                                      "::1"}));
  EXPECT_EQ(Texts(ConnectOrder(found, TAddressFamily::IPv4)),
            (std::vector<std::string>{"10.0.0.2", "10.0.0.1"}));
  EXPECT_EQ(Texts(ConnectOrder(found, TAddressFamily::IPv6)),
            (std::vector<std::string>{"2001:db8::1", "::1"}));
}

}  // namespace
