#include "message/mail_date.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <string>

#include "core/convert.h"
#include "core/text.h"

namespace {

constexpr double kSecondsPerDay = 86400.0;
// Days from 1899-12-30 to 1970-01-01.
constexpr int kUnixEpochDay = 25569;

constexpr std::array<std::string_view, 7> kDayNames = {
    "SUN", "MON", "TUE", "WED", "THU", "FRI", "SAT"};
constexpr std::array<std::string_view, 12> kMonthNames = {
    "JAN", "FEB", "MAR", "APR", "MAY", "JUN",
    "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};

// Takes the text before the next space off `rest` (leading blanks first),
// the space with it; without a space the whole rest is the token.
std::string_view NextToken(std::string_view& rest) {
  rest = TrimLeftView(rest);
  const std::size_t space = rest.find(' ');
  const std::string_view token = rest.substr(0, space);
  rest = space == std::string_view::npos ? std::string_view()
                                         : rest.substr(space + 1);
  return token;
}

int MonthOf(std::string_view token) {
  const std::string upper = UpperCase(token);
  for (std::size_t i = 0; i < kMonthNames.size(); ++i) {
    if (upper == kMonthNames[i])
      return static_cast<int>(i) + 1;
  }
  return 0;
}

// Two-digit years: below 80 is this century, 80 to 99 the last one.
int FullYear(int year) {
  if (year < 80)
    return year + 2000;
  if (year < 100)
    return year + 1900;
  return year;
}

// 'hh:mm:ss' as a fraction of a day; missing or non-numeric parts are 0.
bool TryReadTime(std::string_view token, double& time) {
  std::array<int, 3> parts{};
  for (int& part : parts) {
    const std::size_t colon = token.find(':');
    part = StrToIntDef(token.substr(0, colon), 0);
    token = colon == std::string_view::npos ? std::string_view()
                                            : token.substr(colon + 1);
  }
  const auto [hours, minutes, seconds] = parts;
  if (hours < 0 || hours > 23 || minutes < 0 || minutes > 59 || seconds < 0 ||
      seconds > 59)
    return false;
  time = (hours * 3600.0 + minutes * 60.0 + seconds) / kSecondsPerDay;
  return true;
}

// The date and time fields; consumes what it reads from `rest` and stops
// where an impossible value leaves it, giving 0.
TDateTime ReadDatePart(std::string_view& rest) {
  if (rest.size() >= 3) {
    const std::string head = UpperCase(rest.substr(0, 3));
    for (std::string_view name : kDayNames) {
      if (head == name) {
        const std::size_t space = rest.find(' ');
        if (space != std::string_view::npos)
          rest = rest.substr(space + 1);
        break;
      }
    }
  }
  const int day = StrToIntDef(NextToken(rest), 1);
  const int month = MonthOf(NextToken(rest));
  if (month == 0)
    return 0;
  const int year = FullYear(StrToIntDef(NextToken(rest), 1900));
  TDateTime date = 0;
  if (!TryEncodeDate(year, month, day, date))
    return 0;
  if (rest.find(':') != std::string_view::npos) {
    double time = 0;
    if (!TryReadTime(NextToken(rest), time))
      return 0;
    date += time;
  }
  return date;
}

// A numeric zone '+hhmm' or '-hhmm' as a fraction of a day; anything else 0.
double ZoneOffset(std::string_view rest) {
  rest = TrimLeftView(rest);
  if (rest.size() <= 4)
    return 0;
  const std::string_view zone = TrimView(rest.substr(0, 5));
  if (zone.empty() || (zone[0] != '+' && zone[0] != '-'))
    return 0;
  // Trimming may have shortened the five characters; missing digits fail.
  const std::string_view hour_digits = zone.substr(1, 2);
  const std::string_view minute_digits =
      zone.size() > 3 ? zone.substr(3, 2) : std::string_view();
  std::int32_t hours = 0;
  std::int32_t minutes = 0;
  if (!TryStrToInt(hour_digits, hours) || !TryStrToInt(minute_digits, minutes))
    return 0;
  const double offset = (hours * 60.0 + minutes) / (24.0 * 60.0);
  return zone[0] == '-' ? -offset : offset;
}

}  // namespace

bool TryEncodeDate(int year, int month, int day, TDateTime& date) {
  if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > 31)
    return false;
  const std::chrono::year_month_day ymd{
      std::chrono::year{year}, std::chrono::month{static_cast<unsigned>(month)},
      std::chrono::day{static_cast<unsigned>(day)}};
  if (!ymd.ok())
    return false;
  const auto days = std::chrono::sys_days(ymd).time_since_epoch().count();
  date = static_cast<double>(days + kUnixEpochDay);
  return true;
}

TDateTime ParseMailDate(std::string_view value,
                        const TLocalOffsetSource& zone) {
  std::string_view rest = TrimView(value);
  const TDateTime date = ReadDatePart(rest);
  const double offset = ZoneOffset(rest);
  long local_seconds = 0;
  if (!zone.CurrentOffsetSeconds(local_seconds))
    throw EIdFailedToRetreiveTimeZoneInfo();
  return date - offset + local_seconds / kSecondsPerDay;
}
