#pragma once

#include <chrono>

#include "core/clock.h"

// A clock that stands still until the test moves it. It is the clock in use
// for as long as it lives; the one it replaced comes back after it.
class FakeClock : public TClock {
 public:
  FakeClock() : replaced_(UseClock(this)) {}
  ~FakeClock() override { UseClock(replaced_); }
  FakeClock(const FakeClock&) = delete;
  FakeClock& operator=(const FakeClock&) = delete;

  TimePoint Now() const override { return now_; }
  void Advance(std::chrono::milliseconds by) { now_ += by; }

 private:
  const TClock* replaced_;
  // Far from the epoch, so that nothing computed from it goes negative.
  TimePoint now_{std::chrono::hours(1000)};
};
