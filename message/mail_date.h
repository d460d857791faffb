#pragma once

#include <string_view>

#include "message/local_offset.h"

// Days since 1899-12-30; the fraction is the time of day.
using TDateTime = double;

// The calendar date as a day count, or false when no such date exists.
bool TryEncodeDate(int year, int month, int day, TDateTime& date);

// Reads a Date header ('[Day,] d Mon yy[yy] [hh:mm[:ss]] [+hhmm]') as local
// time. Never fails on the text: a date it cannot read gives a date part of
// 0, an unknown zone an offset of 0. Raises EIdFailedToRetreiveTimeZoneInfo
// only when `zone` cannot report the local offset.
TDateTime ParseMailDate(std::string_view value, const TLocalOffsetSource& zone);
inline TDateTime ParseMailDate(std::string_view value) {
  return ParseMailDate(value, SystemLocalOffset());
}
