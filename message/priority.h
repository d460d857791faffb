#pragma once

#include <cstdint>
#include <string_view>

// One byte wide: a header may put any value from 0 to 255 in it.
enum TIdMessagePriority : std::uint8_t {
  mpHighest = 0,
  mpHigh = 1,
  mpNormal = 2,
  mpLow = 3,
  mpLowest = 4,
};

// "urgent" and "non-priority" anywhere, else the leading number minus 1
// (3 when there is none), kept to its low byte. Never fails.
TIdMessagePriority ParsePriority(std::string_view value);
