/*
 * Checks the text-to-integer conversions: TryStrToInt and StrToIntDef against one table of 32-bit
 * texts, TryStrToInt64 at its own limits, and the throwing forms with their EConvertError message.
 * The table shows that leading bytes up to 32 are skipped, that one sign is allowed, and that hex
 * is written with a '$', 'x' or '0x' prefix. Hex is read as a bit pattern of the width, and
 * nothing may follow the digits.
 */
#include "core/convert.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "core/texts.h"

namespace {

struct Row32 {
  const char* text;
  bool ok;
  std::int32_t value;
};

TEST(ConvertTest, ConvertsThirtyTwoBitTextsByThePlatformRules) {
  const Row32 rows[] = {
      {"0", true, 0},
      {"7", true, 7},
      {" 7", true, 7},
      {"\t\x01 7", true, 7},  // every byte up to 32 is a blank
      {"+7", true, 7},
      {"-3", true, -3},
      {"2147483647", true, 2147483647},
      {"-2147483648", true, INT32_MIN},
      {"2147483648", false, 0},
      {"-2147483649", false, 0},
      {"$10", true, 16},
      {"x1f", true, 31},
      {"X1F", true, 31},
      {"0x10", true, 16},
      {"0X10", true, 16},
      {"-$10", true, -16},
      {"$FFFFFFFF", true, -1},  // a bit pattern of the width
      {"$80000000", true, INT32_MIN},
      {"$100000000", false, 0},
      {"$000000001", true, 1},
      {"", false, 0},
      {" ", false, 0},
      {"-", false, 0},
      {"$", false, 0},
      {"0x", false, 0},
      {"7a", false, 0},
      {"7 ", false, 0},  // nothing may follow the digits
      {"1.5", false, 0},
      {"--1", false, 0},
      {"$G", false, 0},
      {"00012", true, 12},
  };
  for (const Row32& row : rows) {
    // The value is preset and compared only on success, so what a failed call leaves there is not
    // tested.
    std::int32_t value = 12345;
    EXPECT_EQ(TryStrToInt(row.text, value), row.ok) << "text '" << row.text << "'";
    if (row.ok) {
      EXPECT_EQ(value, row.value) << "text '" << row.text << "'";
    }
    // StrToIntDef gives the row's value, or the default -77 wherever TryStrToInt fails.
    EXPECT_EQ(StrToIntDef(row.text, -77), row.ok ? row.value : -77) << "text '" << row.text << "'";
  }
}

// At 64 bits "$FFFFFFFF" is 4294967295, not -1, because the bit pattern is read at the wider
// width.
TEST(ConvertTest, SixtyFourBitFormHasItsOwnRange) {
  std::int64_t value = 0;
  EXPECT_TRUE(TryStrToInt64("9223372036854775807", value));
  EXPECT_EQ(value, INT64_MAX);
  EXPECT_TRUE(TryStrToInt64("-9223372036854775808", value));
  EXPECT_EQ(value, INT64_MIN);
  EXPECT_FALSE(TryStrToInt64("9223372036854775808", value));
  EXPECT_TRUE(TryStrToInt64("2147483648", value));
  EXPECT_EQ(value, 2147483648LL);
  EXPECT_TRUE(TryStrToInt64("$FFFFFFFFFFFFFFFF", value));
  EXPECT_EQ(value, -1);
  EXPECT_TRUE(TryStrToInt64("$FFFFFFFF", value));
  EXPECT_EQ(value, 0xFFFFFFFFLL);
  EXPECT_FALSE(TryStrToInt64("$10000000000000000", value));
}

TEST(ConvertTest, FailingFormRaisesTheRunTimeMessage) {
  try {
    StrToInt("abc");
    FAIL() << "no exception";
  } catch (const EConvertError& e) {
    EXPECT_STREQ(e.ClassName(), "EConvertError");
    // The message is the text in quotes, a blank, then the fixed message bytes.
    const std::string expected =
        "'abc' \x82\xcd\x90\xae\x90\x94\x82\xc5\x82\xcd\x82\xa0\x82\xe8\x82\xdc\x82\xb9\x82\xf1";
    EXPECT_EQ(e.Message(), expected);
  }
  EXPECT_THROW(StrToInt64(""), EConvertError);
  // Empty text still gets its quotes, so the message begins "'' ".
  EXPECT_EQ(NotAnIntegerError("").Message().substr(0, 3), "'' ");
}

}  // namespace
