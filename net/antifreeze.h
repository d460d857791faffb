#pragma once

#include <cstdint>

// Lets the main thread's pending events (timer expiries) run while the
// connection waits for data. The most recently created instance is the one
// waits consult; there is at most one current instance in the process.
class TIdAntiFreeze {
 public:
  TIdAntiFreeze();
  ~TIdAntiFreeze();
  TIdAntiFreeze(const TIdAntiFreeze&) = delete;
  TIdAntiFreeze& operator=(const TIdAntiFreeze&) = delete;

  // The length of a wait slice unless set otherwise, in milliseconds.
  static constexpr std::int32_t DefaultIdleTimeOut = 250;

  bool Active = true;
  // Length of one wait slice in milliseconds.
  std::int32_t IdleTimeOut = DefaultIdleTimeOut;
  // Run events only after a slice that saw no data.
  bool OnlyWhenIdle = true;
  // Run every pending event (true) or at most one (false).
  bool ApplicationHasPriority = true;

  // The current instance, or null.
  static TIdAntiFreeze* Current();

  // Runs pending events when the current instance allows it (see above)
  // and the caller is the main thread. Does nothing without an instance.
  static void PumpPendingEvents(bool idle);
  // True when a pump after a wait that found data would run events.
  static bool PumpsWhileBusy();
};
