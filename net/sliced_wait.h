#pragma once

#include <cstdint>
#include <functional>

// The steps a wait for data is made of, kept apart from the socket so the
// slicing can be followed step by step.
struct TSlicedWaitSteps {
  // Raises when there is no socket to wait on.
  std::function<void()> CheckOpen;
  // One readiness test of at most `milliseconds` (a wait without limit for
  // the no-limit marker); true when data or the end of the stream is there.
  std::function<bool(int milliseconds)> Probe;
  // Lets pending events run; `idle` when the slice saw nothing.
  std::function<void(bool idle)> Pump;
};

// Waits up to `timeout` ms (or NoTimeLimit) for data, in slices of the
// current TIdAntiFreeze's IdleTimeOut while it is active: a finite T > I is
// one slice of T - k*I (k smallest with T - k*I <= I) then k slices of I,
// stopping at the first ready one; a wait without limit repeats slices of I
// until one is ready, testing CheckOpen before every slice. `silenceLimit`
// (ms, 0 = none) bounds a wait without limit: when that long has passed
// since the wait began without data, EIdSocketError 10060 is raised.
bool SlicedWait(int timeout, const TSlicedWaitSteps& steps,
                std::uint32_t silenceLimit = 0);
