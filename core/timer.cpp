#include "core/timer.h"

#include "core/clock.h"
#include "core/timer_registry.h"

TTimer::TTimer() { RegisterTimer(this); }

TTimer::~TTimer() { UnregisterTimer(this); }

void TTimer::Restart() {
  deadline_ = ClockNow() + std::chrono::milliseconds(interval_);
}

void TTimer::SetInterval(std::uint32_t milliseconds) {
  if (milliseconds == interval_)
    return;
  interval_ = milliseconds;
  if (enabled_)
    Restart();
}

void TTimer::SetEnabled(bool enabled) {
  if (enabled == enabled_)
    return;
  enabled_ = enabled;
  if (enabled_)
    Restart();
}

bool TTimer::Due(TClock::TimePoint now) const {
  return enabled_ && interval_ > 0 && on_timer_ && now >= deadline_;
}

void TTimer::Fire(TClock::TimePoint now) {
  // Expiries missed while nobody pumped collapse into this one.
  deadline_ = now + std::chrono::milliseconds(interval_);
  // The handler may destroy this timer; keep it alive through the call.
  const TNotifyEvent handler = on_timer_;
  handler(this);
}
