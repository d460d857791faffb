// Numeric addresses and host resolution (the system lookup is never asked).
#include "net/resolve.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "net/exceptions.h"

namespace {

// One row of the numeric-address table: the text handed to IsNumericAddress and whether it must be
// taken as a four-field dotted address.
struct NumericCase {
  const char* text;
  bool numeric;
};

class NumericRows : public ::testing::TestWithParam<NumericCase> {};

// Each row is checked on its own, and the text is streamed into the failure message so a failing
// row names itself.
TEST_P(NumericRows, FourFieldsFromZeroTo255) {
  EXPECT_EQ(IsNumericAddress(GetParam().text), GetParam().numeric)
      << GetParam().text;
}

INSTANTIATE_TEST_SUITE_P(
    Texts, NumericRows,
    ::testing::Values(
        NumericCase{"192.168.1.10", true}, NumericCase{"0.0.0.0", true},
        NumericCase{"255.255.255.255", true}, NumericCase{"127.0.0.1", true},
        NumericCase{"192.168.1.256", false}, NumericCase{"1.2.3", false},
        NumericCase{"1.2.3.4.5", false}, NumericCase{"1..3.4", false},
        NumericCase{"1.2.3.", false}, NumericCase{"", false},
        NumericCase{"a.b.c.d", false}, NumericCase{"-1.2.3.4", false},
        NumericCase{"1.2.3.4x", false}, NumericCase{"localhost", false},
        // The platform's conversion reads blanks, signs and hex.
        NumericCase{" 1.2.3.4", true}, NumericCase{"+1.2.3.4", true},
        NumericCase{"$7F.0.0.1", true}, NumericCase{"0x100.0.0.1", false}));

// ParseNumericAddress writes the four field values into `bytes` in field order, so `$7F` reads as
// 127 here.
TEST(ParseNumericAddress, GivesTheFieldValues) {
  unsigned char bytes[4] = {};
  ASSERT_TRUE(ParseNumericAddress("$7F.0.10.255", bytes));
  EXPECT_EQ(std::vector<int>(bytes, bytes + 4),
            (std::vector<int>{127, 0, 10, 255}));
}

// The constructor installs a scripted lookup and keeps the one it replaced; the destructor
// restores it so later tests get the earlier lookup back. Every name that reaches the lookup is
// recorded in `asked_`, which lets tests prove that literals never reach it.
class ResolveTest : public ::testing::Test {
 protected:
  ResolveTest()
      : previous_(SetHostLookup([this](const std::string& name,
                                       std::vector<std::string>& addresses) {
          asked_.push_back(name);
          if (name == "known.invalid") {
            // The IPv6 address comes first so the tests can show that results are reordered with
            // IPv4 ahead.
            addresses = {"2001:db8::1", "10.1.2.3", "10.1.2.4"};
            return 0;
          }
          if (name == "v6only.invalid") {
            addresses = {"2001:db8::2"};
            return 0;
          }
          // Any other name fails with 11001, the number the exception tests expect to see carried
          // through unchanged.
          return 11001;
        })) {}
  ~ResolveTest() override { SetHostLookup(std::move(previous_)); }

  std::vector<std::string> asked_;
  THostLookup previous_;
};

using Addresses = std::vector<std::string>;

TEST_F(ResolveTest, LiteralsNeedNoLookup) {
  const std::vector<std::pair<std::string, Addresses>> rows = {
      {"localhost", {"127.0.0.1"}},
      {"LOCALHOST", {"127.0.0.1"}},
      {"LocalHost", {"127.0.0.1"}},
      {"192.168.1.10", {"192.168.1.10"}},
      {" 1.2.3.4", {"1.2.3.4"}},
      {"::1", {"::1"}},
      {"[::1]", {"::1"}},
      {"[2001:DB8::0:1]", {"2001:db8::1"}}};
  for (const auto& [host, addresses] : rows) {
    EXPECT_EQ(ResolveHostAddresses(host), addresses) << host;
  }
  EXPECT_EQ(ResolveHostAddresses("localhost", TAddressFamily::IPv6),
            Addresses{"::1"});
  EXPECT_TRUE(asked_.empty());
}

// Whatever order the lookup gives, IPv4 addresses come back ahead of IPv6, and a family argument
// filters the list. Malformed dotted texts, "localhost." and bracketed IPv4 are not literals. They
// go to the lookup, and its 11001 surfaces as EIdSocketError.
TEST_F(ResolveTest, NamesGoToTheLookupAndComeBackInConnectOrder) {
  EXPECT_EQ(ResolveHostAddresses("known.invalid"),
            (Addresses{"10.1.2.3", "10.1.2.4", "2001:db8::1"}));
  EXPECT_EQ(ResolveHostAddresses("known.invalid", TAddressFamily::IPv4),
            (Addresses{"10.1.2.3", "10.1.2.4"}));
  EXPECT_EQ(ResolveHostAddresses("known.invalid", TAddressFamily::IPv6),
            (Addresses{"2001:db8::1"}));
  EXPECT_EQ(ResolveHostAddresses("v6only.invalid"), Addresses{"2001:db8::2"});
  for (const char* host : {"192.168.1.256", "1.2.3", "1.2.3.4.5", "localhost.",
                           "", "[127.0.0.1]", "[::1"}) {
    EXPECT_THROW(ResolveHostAddresses(host), EIdSocketError) << host;
  }
  // Eleven calls in order: three for known.invalid, one for v6only.invalid and one for each of the
  // seven names expected to fail.
  EXPECT_EQ(asked_, (Addresses{"known.invalid", "known.invalid",
                               "known.invalid", "v6only.invalid",
                               "192.168.1.256", "1.2.3", "1.2.3.4.5",
                               "localhost.", "", "[127.0.0.1]", "[::1"}));
}

TEST_F(ResolveTest, NoAddressOfTheFamilyIsHostNotFound) {
  for (const auto& [host, family] :
       std::vector<std::pair<std::string, TAddressFamily>>{
           {"v6only.invalid", TAddressFamily::IPv4},
           {"127.0.0.1", TAddressFamily::IPv6},
           {"[::1]", TAddressFamily::IPv4}}) {
    try {
      ResolveHostAddresses(host, family);
      ADD_FAILURE() << host << ": no exception";
    } catch (const EIdSocketError& e) {
      EXPECT_EQ(e.ErrorNumber(), 11001) << host;
    }
  }
}

TEST_F(ResolveTest, AFailedLookupCarriesItsNumberAndEndsInCrLf) {
  try {
    ResolveHostAddresses("unknown.invalid");
    FAIL() << "no exception";
  } catch (const EIdSocketError& e) {
    EXPECT_EQ(e.ErrorNumber(), 11001);
    // For 11001 the message is only the number and CRLF, because that number has no text.
    EXPECT_EQ(e.Message(), "Socket Error # 11001\r\n");
  }
}

}  // namespace
