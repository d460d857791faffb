#include "app/watchdog.h"

#include <gtest/gtest.h>

#include "core/timer.h"
#include "net/tcp_connection.h"

namespace {

// The timer and the connection's silence bound move together: armed, the
// timer bounds the wait; disarmed or off, the silence bound does.
TEST(WatchdogTest, ArmAndDisarmKeepSilenceBoundInStep) {
  struct Case {
    std::uint32_t interval;
    bool arm;
    bool enabled;
    std::uint32_t silence_limit;
  } cases[] = {
      {60000, true, true, 0},
      {60000, false, false, 60000},
      {1000, false, false, 1000},
      {0, true, true, 600000},
      {0, false, false, 600000},
  };
  for (const Case& c : cases) {
    TTimer timer;
    timer.SetInterval(c.interval);
    TIdTCPConnection connection;
    connection.ReadSilenceLimit = 12345;
    TWatchdog watchdog(timer, connection);
    if (c.arm) {
      watchdog.Arm();
    } else {
      watchdog.Arm();
      watchdog.Disarm();
    }
    EXPECT_EQ(timer.Enabled(), c.enabled) << c.interval << " " << c.arm;
    EXPECT_EQ(connection.ReadSilenceLimit, c.silence_limit)
        << c.interval << " " << c.arm;
  }
}

}  // namespace
