// Numeric addresses and host resolution (the system lookup is never asked).
#include "net/resolve.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "net/exceptions.h"

namespace {

struct NumericCase {
  const char* text;
  bool numeric;
};

class NumericRows : public ::testing::TestWithParam<NumericCase> {};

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

TEST(ParseNumericAddress, GivesTheFieldValues) {
  unsigned char bytes[4] = {};
  ASSERT_TRUE(ParseNumericAddress("$7F.0.10.255", bytes));
  EXPECT_EQ(std::vector<int>(bytes, bytes + 4),
            (std::vector<int>{127, 0, 10, 255}));
}

class ResolveTest : public ::testing::Test {
 protected:
  ResolveTest()
      : previous_(SetHostLookup(
            [this](const std::string& name, std::string& address) {
              asked_.push_back(name);
              if (name == "known.invalid") {
                address = "10.1.2.3";
                return 0;
              }
              return 11001;
            })) {}
  ~ResolveTest() override { SetHostLookup(std::move(previous_)); }

  std::vector<std::string> asked_;
  THostLookup previous_;
};

TEST_F(ResolveTest, LocalhostAndNumericAddressesNeedNoLookup) {
  const std::vector<std::pair<std::string, std::string>> rows = {
      {"localhost", "127.0.0.1"},
      {"LOCALHOST", "127.0.0.1"},
      {"LocalHost", "127.0.0.1"},
      {"192.168.1.10", "192.168.1.10"},
      {" 1.2.3.4", " 1.2.3.4"}};
  for (const auto& [host, address] : rows) {
    EXPECT_EQ(ResolveHostAddress(host), address) << host;
  }
  EXPECT_TRUE(asked_.empty());
}

TEST_F(ResolveTest, OtherNamesGoToTheLookup) {
  EXPECT_EQ(ResolveHostAddress("known.invalid"), "10.1.2.3");
  for (const char* host :
       {"192.168.1.256", "1.2.3", "1.2.3.4.5", "localhost.", ""}) {
    EXPECT_THROW(ResolveHostAddress(host), EIdSocketError) << host;
  }
  EXPECT_EQ(asked_,
            (std::vector<std::string>{"known.invalid", "192.168.1.256", "1.2.3",
                                      "1.2.3.4.5", "localhost.", ""}));
}

TEST_F(ResolveTest, AFailedLookupCarriesItsNumberAndEndsInCrLf) {
  try {
    ResolveHostAddress("unknown.invalid");
    FAIL() << "no exception";
  } catch (const EIdSocketError& e) {
    EXPECT_EQ(e.ErrorNumber(), 11001);
    EXPECT_EQ(e.Message(), "Socket Error # 11001\r\n");
  }
}

}  // namespace
