/*
 * Tests ParseMailDate, which turns a mail date into a day count from 1899-12-30 with the time of
 * day as the fraction. It also tests TryEncodeDate. The result is date plus time, minus the
 * written zone, plus the local offset. That offset comes from a TLocalOffsetSource, and
 * TFixedOffset supplies a chosen offset or none, so results do not depend on the machine. In these
 * cases bad parts read as zero or as a default instead of failing, while an unknown local offset
 * raises.
 */
#include "message/mail_date.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

// A fixed local offset, or none at all.
class TFixedOffset : public TLocalOffsetSource {
 public:
  explicit TFixedOffset(std::optional<long> seconds) : seconds_(seconds) {}
  // Returns false when no offset was given, which ParseMailDate treats as unknown; otherwise it
  // writes the seconds and returns true.
  bool CurrentOffsetSeconds(long& seconds) const override {
    if (!seconds_)
      return false;
    seconds = *seconds_;
    return true;
  }

 private:
  std::optional<long> seconds_;
};

// Times are fractions of a day so they can be added straight to day counts: one hour is 1/24.
constexpr double kHour = 1.0 / 24;
constexpr double kMinute = kHour / 60;
constexpr double kSecond = kMinute / 60;
// Day counts from 1899-12-30, computed independently.
constexpr double k2001Jan1 = 36892;
constexpr double k1999Dec31 = 36525;
constexpr double k2079Jun15 = 65546;
constexpr double k1980Feb29 = 29280;
constexpr double k2000Feb29 = 36585;
constexpr double kYear100Jan1 = -657434;
constexpr double kYear9999Dec31 = 2958465;

struct DateCase {
  const char* label;
  std::string value;
  double expected;  // with a local offset of 0
};

class ParseMailDateTest : public ::testing::TestWithParam<DateCase> {};

// A local offset of 0 leaves only the written zone to shift the result.
TEST_P(ParseMailDateTest, ReadsDateTimeAndZone) {
  const DateCase& c = GetParam();
  EXPECT_NEAR(ParseMailDate(c.value, TFixedOffset(0)), c.expected,
              kSecond / 100);
}

// Two-digit and short years below 80 gain 2000 and those from 80 to 99 gain 1900, so "79" is 2079
// and "0001" is 2001. The default year 1900 makes "1 Jan x" day 2. HugeNumbers traces as 1 Jan
// 1900 (day 2) at 00:01:01, minus a zone of 99 hours 99 minutes. When the date part is impossible,
// a time after the year is taken as the zone and reads as 0, so the time is lost too.
INSTANTIATE_TEST_SUITE_P(
    Cases, ParseMailDateTest,
    ::testing::Values(
        DateCase{"Full", "Mon, 1 Jan 01 10:00:00 +0900",
                 k2001Jan1 + 10 * kHour - 9 * kHour},
        DateCase{"NoDayName", "1 Jan 2001 10:20:30 +0000",
                 k2001Jan1 + 10 * kHour + 20 * kMinute + 30 * kSecond},
        DateCase{"LowerCaseNames", "sat, 1 jan 2001 00:00:00 +0000", k2001Jan1},
        DateCase{"SurroundingBlanks", "  \t1 Jan 2001  ", k2001Jan1},
        DateCase{"ExtraBlanksBetweenTokens", "Mon,  1   Jan  2001", k2001Jan1},
        DateCase{"TwoDigitYearBelow80", "15 Jun 79", k2079Jun15},
        DateCase{"TwoDigitYear80", "29 Feb 80", k1980Feb29},
        DateCase{"TwoDigitYear99", "31 Dec 99", k1999Dec31},
        DateCase{"FourDigitLeapDay", "29 Feb 2000", k2000Feb29},
        // Any year below 100 is shifted, however it is written.
        DateCase{"FourDigitYearBelow80", "1 Jan 0001", k2001Jan1},
        DateCase{"FirstYearNotShifted", "1 Jan 100", kYear100Jan1},
        DateCase{"LastYear", "31 Dec 9999", kYear9999Dec31},
        DateCase{"DayNotANumberIsFirst", "x Jan 2001", k2001Jan1},
        DateCase{"YearNotANumberIs1900", "1 Jan x", 2},
        DateCase{"MissingSecondsAreZero", "1 Jan 2001 10:20",
                 k2001Jan1 + 10 * kHour + 20 * kMinute},
        DateCase{"NonNumericTimePartIsZero", "1 Jan 2001 10:xx:05",
                 k2001Jan1 + 10 * kHour + 5 * kSecond},
        DateCase{"NegativeZone", "1 Jan 2001 10:00:00 -0130",
                 k2001Jan1 + 11 * kHour + 30 * kMinute},
        DateCase{"ZoneWithoutTime", "1 Jan 2001 +0100", k2001Jan1 - kHour},
        DateCase{"ZoneNameIsZero", "1 Jan 2001 10:00:00 GMT",
                 k2001Jan1 + 10 * kHour},
        DateCase{"CommentZoneIsZero", "1 Jan 2001 10:00:00 (JST)",
                 k2001Jan1 + 10 * kHour},
        DateCase{"ZoneFourCharactersIgnored", "1 Jan 2001 10:00:00 +090",
                 k2001Jan1 + 10 * kHour},
        DateCase{"ZoneNotDigitsIsZero", "1 Jan 2001 10:00:00 +ab00",
                 k2001Jan1 + 10 * kHour},
        DateCase{"ZoneShortenedByTrimIsZero", "1 Jan 2001 10:00:00 +09 \tx",
                 k2001Jan1 + 10 * kHour},
        // Impossible dates give a date part of 0 and never fail.
        DateCase{"BadMonth", "32 Foo 2001", 0},
        DateCase{"BadMonthKeepsZoneLookAtRest", "1 Foo +0100 x", -kHour},
        // The zone is then looked for right after the year, here in the time.
        DateCase{"DayOutOfMonth", "31 Feb 2001 10:00:00 +0100", 0},
        DateCase{"DayOutOfMonthZoneAfterYear", "31 Feb 2001 +0100", -kHour},
        DateCase{"DayZero", "0 Jan 2001", 0},
        DateCase{"YearTooLarge", "1 Jan 10000", 0},
        DateCase{"NegativeYear", "1 Jan -2001", 0},
        DateCase{"HourTooLarge", "1 Jan 2001 24:00:00 +0100", -kHour},
        DateCase{"MinuteNegative", "1 Jan 2001 10:-1:00", 0},
        DateCase{"Empty", "", 0}, DateCase{"OnlyDayName", "Mon", 0},
        // Numbers beyond 32 bits are no numbers: day 1, year 1900, hour 0.
        DateCase{"HugeNumbers",
                 "99999999999 Jan 99999999999 99999999999:1:1 +9999",
                 2 + 61 * kSecond - (99 * 60 + 99) * kMinute}),
    [](const ::testing::TestParamInfo<DateCase>& info) {
      return info.param.label;
    });

// A +0900 zone subtracts nine hours and a nine-hour local offset adds them back, leaving 10:00. An
// empty date gives the local offset alone, here -5.5 hours.
TEST(ParseMailDateOffsetTest, LocalOffsetIsAdded) {
  EXPECT_NEAR(
      ParseMailDate("1 Jan 2001 10:00:00 +0900", TFixedOffset(9 * 3600)),
      k2001Jan1 + 10 * kHour, kSecond / 100);
  EXPECT_NEAR(ParseMailDate("", TFixedOffset(-5 * 3600 - 1800)), -5.5 * kHour,
              kSecond / 100);
}

// The parse raises when the source reports no offset, even though this date itself is valid.
TEST(ParseMailDateOffsetTest, UnknownLocalOffsetRaises) {
  try {
    ParseMailDate("1 Jan 2001", TFixedOffset(std::nullopt));
    FAIL() << "no exception";
  } catch (const EIdFailedToRetreiveTimeZoneInfo& e) {
    EXPECT_EQ(e.Message(),
              "Failed attempting to retrieve time zone information.");
    EXPECT_STREQ(e.ClassName(), "EIdFailedToRetreiveTimeZoneInfo");
  }
}

// Failed encodes leave the output at its earlier 123. 1900 is not a leap year and year 0 is
// refused, while 1899-12-30 encodes as day 0.
TEST(EncodeDateTest, RejectsImpossibleDates) {
  TDateTime date = 123;
  EXPECT_FALSE(TryEncodeDate(2001, 2, 29, date));
  EXPECT_FALSE(TryEncodeDate(1900, 2, 29, date));
  EXPECT_FALSE(TryEncodeDate(2001, 13, 1, date));
  EXPECT_FALSE(TryEncodeDate(0, 1, 1, date));
  EXPECT_EQ(date, 123);
  ASSERT_TRUE(TryEncodeDate(1899, 12, 30, date));
  EXPECT_EQ(date, 0);
}

}  // namespace
