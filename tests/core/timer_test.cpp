/*
 * Drives the timer through a fake clock and the pending event queue. An expiry only makes an event
 * pending. The handler runs when RunPendingEvents runs the queue, and the next countdown starts
 * from that moment. The tests cover disabling, re-enabling, changing the interval, two timers due
 * at once, and a handler deleting a due timer. A last test checks that IsMainThread tells the test
 * thread apart from another one.
 */
#include "core/timer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "core/event_queue.h"
#include "tests/support/fake_clock.h"

namespace {

using std::chrono::milliseconds;

class TimerTest : public ::testing::Test {
 protected:
  TimerTest() {
    // Every expiry only counts into fired, so the tests can see how many handler calls took place.
    timer.SetOnTimer([this](TObject*) { ++fired; });
  }
  // Moves only the fake clock; no real time passes.
  void Pass(int ms) { clock.Advance(milliseconds(ms)); }
  FakeClock clock;
  TTimer timer;
  int fired = 0;
};

TEST_F(TimerTest, ExpiryRunsOnlyWhenPendingEventsAreRun) {
  timer.SetInterval(20);
  timer.SetEnabled(true);
  // At 19 of 20 ms nothing is due yet, and the event becomes pending exactly at 20.
  Pass(19);
  EXPECT_FALSE(HasPendingEvents());
  Pass(1);
  EXPECT_TRUE(HasPendingEvents());
  Pass(60);
  EXPECT_EQ(fired, 0);                   // due, but nobody ran the queue
  // The clock passed 80 ms, four intervals, yet a single event runs.
  EXPECT_EQ(RunPendingEvents(true), 1);  // missed expiries collapse into one
  EXPECT_EQ(fired, 1);
  EXPECT_FALSE(HasPendingEvents());
}

TEST_F(TimerTest, TheNextCountdownStartsWhenAnExpiryRuns) {
  timer.SetInterval(20);
  timer.SetEnabled(true);
  Pass(50);
  // The run at 50 ms restarts the countdown, so the next expiry is due at 70, not at 60.
  RunPendingEvents(true);
  Pass(19);
  EXPECT_EQ(RunPendingEvents(true), 0);
  Pass(1);
  EXPECT_EQ(RunPendingEvents(true), 1);
  EXPECT_EQ(fired, 2);
}

TEST_F(TimerTest, DisabledOrZeroIntervalNeverFires) {
  timer.SetInterval(10);
  // The interval is set, but the timer was never enabled, so nothing fires.
  Pass(30);
  RunPendingEvents(true);
  EXPECT_EQ(fired, 0);
  // An enabled timer with interval 0 never fires either.
  timer.SetInterval(0);
  timer.SetEnabled(true);
  Pass(30);
  RunPendingEvents(true);
  EXPECT_EQ(fired, 0);
}

TEST_F(TimerTest, DisablingStopsADueExpiry) {
  timer.SetInterval(10);
  timer.SetEnabled(true);
  Pass(10);
  // The expiry was already due, but disabling takes it back out of the queue.
  timer.SetEnabled(false);
  EXPECT_FALSE(HasPendingEvents());
  EXPECT_EQ(RunPendingEvents(true), 0);
}

TEST_F(TimerTest, EnablingAnEnabledTimerKeepsItsCountdown) {
  timer.SetInterval(60);
  timer.SetEnabled(true);
  Pass(40);
  // Enabling again does not restart the count, so the expiry still falls at 60 ms.
  timer.SetEnabled(true);  // no restart
  Pass(20);
  RunPendingEvents(true);
  EXPECT_EQ(fired, 1);
}

TEST_F(TimerTest, ReArmingStartsAFreshCountdown) {
  timer.SetInterval(400);
  timer.SetEnabled(true);
  Pass(300);
  // Disabling and then enabling starts the count again: 300 ms had passed, but the expiry comes
  // 400 ms after the re-enable.
  timer.SetEnabled(false);
  timer.SetEnabled(true);
  Pass(399);
  RunPendingEvents(true);
  EXPECT_EQ(fired, 0);
  Pass(1);
  RunPendingEvents(true);
  EXPECT_EQ(fired, 1);
}

TEST_F(TimerTest, SettingTheIntervalRestartsOnlyARunningCountdown) {
  timer.SetInterval(100);
  Pass(500);
  // The 500 ms that passed while the timer was disabled do not count.
  timer.SetEnabled(true);  // the stored interval counts from here
  Pass(80);
  // With 80 of 100 ms gone, the new interval does not expire at 100; it expires 50 ms from here.
  timer.SetInterval(50);  // a new countdown of 50 from now
  Pass(49);
  EXPECT_FALSE(HasPendingEvents());
  Pass(1);
  EXPECT_TRUE(HasPendingEvents());
  timer.SetInterval(50);  // the same value changes nothing
  EXPECT_TRUE(HasPendingEvents());
}

TEST_F(TimerTest, RunningOneEventAtATimeLeavesTheRestPending) {
  TTimer second;
  int second_fired = 0;
  second.SetOnTimer([&](TObject*) { ++second_fired; });
  timer.SetInterval(5);
  second.SetInterval(5);
  timer.SetEnabled(true);
  second.SetEnabled(true);
  Pass(5);
  // Passing false runs one event and leaves the other pending; passing true runs what is left.
  EXPECT_EQ(RunPendingEvents(false), 1);
  EXPECT_EQ(fired + second_fired, 1);
  EXPECT_EQ(RunPendingEvents(true), 1);
  EXPECT_EQ(fired + second_fired, 2);
}

TEST_F(TimerTest, AHandlerMayDestroyATimerThatIsAlsoDue) {
  auto* second = new TTimer();
  int second_fired = 0;
  second->SetOnTimer([&](TObject*) { ++second_fired; });
  timer.SetOnTimer([&](TObject*) {
    ++fired;
    delete second;
    second = nullptr;
  });
  timer.SetInterval(5);
  second->SetInterval(5);
  timer.SetEnabled(true);
  second->SetEnabled(true);
  Pass(5);
  // The first handler deletes the second timer, whose expiry was also due. Only one event runs,
  // and the deleted timer's handler is never called.
  EXPECT_EQ(RunPendingEvents(true), 1);
  EXPECT_EQ(fired, 1);
  EXPECT_EQ(second_fired, 0);
  EXPECT_EQ(second, nullptr);
}

TEST(EventQueueTest, KnowsTheMainThread) {
  EXPECT_TRUE(IsMainThread());
  bool other = true;
  // The lambda runs on a separate thread, which must not count as the main thread.
  std::thread([&other] { other = IsMainThread(); }).join();
  EXPECT_FALSE(other);
}

}  // namespace
