/*
 * Waits for data in slices so that events can run between readiness tests: each slice is one Probe
 * followed by one Pump, told whether that slice was idle. SlicedWait picks a single probe, a
 * finite run of slices, or the endless loop of UnlimitedWait, which also enforces the silence
 * limit.
 */
#include "net/sliced_wait.h"

#include <algorithm>
#include <chrono>

#include "core/clock.h"
#include "net/antifreeze.h"
#include "net/exceptions.h"
#include "net/socket_errors.h"
#include "net/time_limit.h"

namespace {
bool OneSlice(int milliseconds, const TSlicedWaitSteps& steps) {
  const bool ready = steps.Probe(milliseconds);
  steps.Pump(!ready);
  return ready;
}

// Milliseconds left of `limit` since `start`; at least 1 while time is left.
std::int64_t SilenceLeft(TClock::TimePoint start, std::uint32_t limit) {
  const auto spent =
      std::chrono::duration_cast<std::chrono::milliseconds>(ClockNow() - start)
          .count();
  return static_cast<std::int64_t>(limit) - spent;
}

bool UnlimitedWait(const TSlicedWaitSteps& steps, int slice,
                   std::uint32_t silenceLimit) {
  const TClock::TimePoint start = ClockNow();
  for (;;) {
    steps.CheckOpen();
    int length = slice;
    if (silenceLimit > 0) {
      const std::int64_t left = SilenceLeft(start, silenceLimit);
      if (left <= 0)
        throw EIdSocketError(kWsaTimedOut);
      // A slice without limit, or one longer than the silence left, is cut to what is left: with
      // slices of 100 and 30 ms left the probe gets 30.
      if (slice == NoTimeLimit || left < slice)
        length = static_cast<int>(left);
    }
    if (OneSlice(length, steps))
      return true;
  }
}
}  // namespace

bool SlicedWait(int timeout, const TSlicedWaitSteps& steps,
                std::uint32_t silenceLimit) {
  const TIdAntiFreeze* freeze = TIdAntiFreeze::Current();
  const bool sliced = freeze != nullptr && freeze->Active;
  const int slice = sliced ? freeze->IdleTimeOut : NoTimeLimit;
  if (timeout == NoTimeLimit) {
    if (sliced || silenceLimit > 0) {
      return UnlimitedWait(steps, slice, silenceLimit);
    }
    steps.CheckOpen();
    return OneSlice(NoTimeLimit, steps);
  }
  // This path also takes a slice of 0 or less, which keeps the division below from running with a
  // zero divisor.
  if (!sliced || timeout <= slice || slice <= 0) {
    steps.CheckOpen();
    return OneSlice(timeout, steps);
  }
  // The nested form tests the socket once per level before any waiting.
  const int k = (timeout - 1) / slice;  // smallest k with T - k*I <= I
  for (int level = 0; level <= k; ++level) steps.CheckOpen();
  if (OneSlice(timeout - k * slice, steps))
    return true;
  for (int i = 0; i < k; ++i) {
    if (OneSlice(slice, steps))
      return true;
  }
  return false;
}
