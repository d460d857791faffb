#include "core/timer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "core/event_queue.h"

namespace {

using std::chrono::milliseconds;

class TimerTest : public ::testing::Test {
 protected:
  TimerTest() {
    timer.SetOnTimer([this](TObject*) { ++fired; });
  }
  static void Sleep(int ms) { std::this_thread::sleep_for(milliseconds(ms)); }
  TTimer timer;
  int fired = 0;
};

TEST_F(TimerTest, ExpiryRunsOnlyWhenPendingEventsAreRun) {
  timer.SetInterval(20);
  timer.SetEnabled(true);
  Sleep(80);
  EXPECT_EQ(fired, 0);  // due, but nobody ran the queue
  EXPECT_TRUE(HasPendingEvents());
  EXPECT_EQ(RunPendingEvents(true), 1);  // missed expiries collapse into one
  EXPECT_EQ(fired, 1);
  EXPECT_FALSE(HasPendingEvents());
}

TEST_F(TimerTest, DisabledOrZeroIntervalNeverFires) {
  timer.SetInterval(10);
  Sleep(30);
  RunPendingEvents(true);
  EXPECT_EQ(fired, 0);
  timer.SetInterval(0);
  timer.SetEnabled(true);
  Sleep(30);
  RunPendingEvents(true);
  EXPECT_EQ(fired, 0);
}

TEST_F(TimerTest, EnablingAnEnabledTimerKeepsItsCountdown) {
  timer.SetInterval(60);
  timer.SetEnabled(true);
  Sleep(40);
  timer.SetEnabled(true);  // no restart
  Sleep(40);
  RunPendingEvents(true);
  EXPECT_EQ(fired, 1);
}

TEST_F(TimerTest, ReArmingStartsAFreshCountdown) {
  timer.SetInterval(400);
  timer.SetEnabled(true);
  Sleep(300);
  timer.SetEnabled(false);
  timer.SetEnabled(true);
  Sleep(100);
  RunPendingEvents(true);
  EXPECT_EQ(fired, 0);  // only about 100 ms of the new 400 ms countdown have passed
}

TEST_F(TimerTest, RunningOneEventAtATimeLeavesTheRestPending) {
  TTimer second;
  int second_fired = 0;
  second.SetOnTimer([&](TObject*) { ++second_fired; });
  timer.SetInterval(5);
  second.SetInterval(5);
  timer.SetEnabled(true);
  second.SetEnabled(true);
  Sleep(30);
  EXPECT_EQ(RunPendingEvents(false), 1);
  EXPECT_EQ(fired + second_fired, 1);
  EXPECT_EQ(RunPendingEvents(true), 1);
  EXPECT_EQ(fired + second_fired, 2);
}

TEST(EventQueueTest, KnowsTheMainThread) {
  EXPECT_TRUE(IsMainThread());
  bool other = true;
  std::thread([&other] { other = IsMainThread(); }).join();
  EXPECT_FALSE(other);
}

}  // namespace

