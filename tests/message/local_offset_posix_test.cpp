// The system offset as the POSIX time-zone variable TZ sets it.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <ctime>
#include <optional>
#include <string>

#include "message/mail_date.h"

namespace {

constexpr double kHour = 1.0 / 24;
constexpr double kSecond = kHour / 3600;
constexpr double k2001Jan1 = 36892;  // days from 1899-12-30

// Sets TZ for one test and puts the old value back.
class ScopedTimeZone {
 public:
  explicit ScopedTimeZone(const char* zone) {
    if (const char* old = std::getenv("TZ"))
      old_ = old;
    setenv("TZ", zone, 1);
    tzset();
  }
  ~ScopedTimeZone() {
    if (old_) {
      setenv("TZ", old_->c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }

 private:
  std::optional<std::string> old_;
};

struct ZoneCase {
  const char* zone;
  double hours;
};

class SystemOffsetTest : public ::testing::TestWithParam<ZoneCase> {};

TEST_P(SystemOffsetTest, EmptyDateGivesSystemOffsetAlone) {
  ScopedTimeZone zone(GetParam().zone);
  EXPECT_NEAR(ParseMailDate(""), GetParam().hours * kHour, kSecond / 100);
  EXPECT_NEAR(ParseMailDate("1 Jan 2001 00:00:00 +0000"),
              k2001Jan1 + GetParam().hours * kHour, kSecond / 100);
}

// The last zone keeps daylight saving all year, so "now" is always in it.
INSTANTIATE_TEST_SUITE_P(
    Zones, SystemOffsetTest,
    ::testing::Values(ZoneCase{"JST-9", 9}, ZoneCase{"UTC0", 0},
                      ZoneCase{"XST+5:30", -5.5},
                      ZoneCase{"STD+5DST,0/0,J365/25", -4}));

}  // namespace
