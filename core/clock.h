#pragma once

#include <chrono>

// The monotonic clock that timers and bounded waits read. The real clock is
// in use unless a test puts a clock of its own in its place.
class TClock {
 public:
  using TimePoint = std::chrono::steady_clock::time_point;

  virtual ~TClock() = default;
  virtual TimePoint Now() const = 0;
};

// The time now on the clock in use.
TClock::TimePoint ClockNow();

// Puts `clock` in place of the one in use (null: the real clock) and
// returns the one it replaces. The caller keeps `clock` alive while it is in
// use.
const TClock* UseClock(const TClock* clock);
