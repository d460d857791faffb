/*
 * Keeps one process-wide pointer to a test clock; ClockNow reads it, or steady_clock when null.
 */
#include "core/clock.h"

namespace {

const TClock* clock_in_use = nullptr;

}  // namespace

TClock::TimePoint ClockNow() {
  return clock_in_use != nullptr ? clock_in_use->Now()
                                 : std::chrono::steady_clock::now();
}

const TClock* UseClock(const TClock* clock) {
  const TClock* previous = clock_in_use;
  clock_in_use = clock;
  return previous;
}
