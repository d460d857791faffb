#pragma once

#include <chrono>
#include <cstdint>
#include <functional>

#include "core/clock.h"
#include "core/strings.h"

// A periodic timer whose expiry is an event of the main thread's queue
// (core/event_queue.h): it runs OnTimer only from RunPendingEvents. Its
// countdown runs on the clock in use (core/clock.h).
//  - Enabling an enabled timer keeps its running countdown; false -> true
//    starts a new countdown of Interval ms; disabling stops it.
//  - Setting Interval while disabled only stores it; while enabled it
//    restarts the countdown.
//  - Interval 0 never fires.
//  - Expiries that fall due while nobody pumps collapse into one.
class TTimer : public TObject {
 public:
  using TNotifyEvent = std::function<void(TObject* sender)>;

  TTimer();
  ~TTimer() override;
  TTimer(const TTimer&) = delete;
  TTimer& operator=(const TTimer&) = delete;

  std::uint32_t Interval() const { return interval_; }
  void SetInterval(std::uint32_t milliseconds);
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  void SetOnTimer(TNotifyEvent handler) { on_timer_ = std::move(handler); }

  // For the event queue: whether an expiry is due now, and delivering it.
  bool Due(TClock::TimePoint now) const;
  void Fire(TClock::TimePoint now);

 private:
  void Restart();

  std::uint32_t interval_ = 1000;
  bool enabled_ = false;
  TNotifyEvent on_timer_;
  TClock::TimePoint deadline_{};
};
