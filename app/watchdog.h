#pragma once

#include <cstdint>

#include "app/console.h"
#include "core/strings.h"
#include "core/timer.h"

class TIdTCPConnection;

// Arms and disarms the watchdog timer and keeps the connection's bound on a
// silent server in step with it: while the timer is armed it is the bound;
// while disarmed (the reply to a deletion) or switched off (Interval 0), a
// read that hears nothing for the interval (or 600 s) fails instead.
class TWatchdog {
 public:
  static constexpr std::uint32_t kSilenceLimitWhenOff = 600000;

  TWatchdog(TTimer& timer, TIdTCPConnection& connection);

  void Arm();
  void Disarm();

 private:
  TTimer& timer_;
  TIdTCPConnection& connection_;
};

// Carries the timer's expiry handler.
class TMyTimer : public TObject {
 public:
  TMyTimer(TIdTCPConnection& connection, TConsoleChannel& errors);

  // Closes the socket at once, tells the time-out, ends the run with code 1.
  [[noreturn]] void WatchdogTimeout(TObject* sender);

 private:
  TIdTCPConnection& connection_;
  TConsoleChannel& errors_;
};
