// Event pumping inside waits: which settings let which timer expiries run,
// and when a watchdog-like handler gets its turn during a read.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "core/timer.h"
#include "net/antifreeze.h"
#include "net/exceptions.h"
#include "net/sliced_wait.h"
#include "tests/support/client_fixture.h"
#include "tests/support/fake_clock.h"
#include "tests/support/unanswered_listener.h"

namespace {

using namespace std::chrono_literals;

// Two timers that are due when the pump is called.
struct DueTimers {
  FakeClock clock;
  TTimer a, b;
  int fired = 0;
  DueTimers() {
    for (TTimer* t : {&a, &b}) {
      t->SetInterval(1);
      t->SetOnTimer([this](TObject*) { ++fired; });
      t->SetEnabled(true);
    }
    clock.Advance(1ms);
  }
  ~DueTimers() {
    a.SetEnabled(false);
    b.SetEnabled(false);
  }
};

struct PumpCase {
  const char* name;
  bool with_freeze, active, only_when_idle, priority, idle;
  int fired;
};

class PumpRows : public ::testing::TestWithParam<PumpCase> {};

TEST_P(PumpRows, RunsTheEventsTheSettingsAllow) {
  const PumpCase& row = GetParam();
  std::optional<TIdAntiFreeze> freeze;
  if (row.with_freeze) {
    freeze.emplace();
    freeze->Active = row.active;
    freeze->OnlyWhenIdle = row.only_when_idle;
    freeze->ApplicationHasPriority = row.priority;
  }
  DueTimers timers;
  TIdAntiFreeze::PumpPendingEvents(row.idle);
  EXPECT_EQ(timers.fired, row.fired);
}

INSTANTIATE_TEST_SUITE_P(
    Settings, PumpRows,
    ::testing::Values(
        PumpCase{"IdleRunsAll", true, true, true, true, true, 2},
        PumpCase{"BusyRunsNothing", true, true, true, true, false, 0},
        PumpCase{"BusyRunsWhenNotOnlyIdle", true, true, false, true, false, 2},
        PumpCase{"NoPriorityRunsOne", true, true, true, false, true, 1},
        PumpCase{"InactiveRunsNothing", true, false, true, true, true, 0},
        PumpCase{"NoAntiFreezeRunsNothing", false, true, true, true, true, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Pump, OtherThreadsNeverRunEvents) {
  TIdAntiFreeze freeze;
  DueTimers timers;
  std::thread([] { TIdAntiFreeze::PumpPendingEvents(true); }).join();
  EXPECT_EQ(timers.fired, 0);
}

// A wait whose probe reports the scripted readiness of each slice and moves
// the clock by the slice's length; the pump is the real one.
TEST(PumpInWaits, ADueExpiryWaitsWhileSlicesFindDataAndRunsAfterAQuietOne) {
  FakeClock clock;
  TIdAntiFreeze freeze;
  freeze.IdleTimeOut = 200;
  TTimer timer;
  int fired = 0;
  timer.SetOnTimer([&fired](TObject*) { ++fired; });
  timer.SetInterval(30);
  timer.SetEnabled(true);
  clock.Advance(30ms);

  std::vector<bool> ready = {true, true, true, false, true};
  std::size_t slice = 0;
  std::vector<int> fired_after_slice;
  TSlicedWaitSteps steps;
  steps.CheckOpen = [] {};
  steps.Probe = [&](int ms) {
    clock.Advance(std::chrono::milliseconds(ms));
    return ready.at(slice++);
  };
  steps.Pump = [&](bool idle) {
    TIdAntiFreeze::PumpPendingEvents(idle);
    fired_after_slice.push_back(fired);
  };
  // Each wait is one read's wait; the first three find data at once.
  for (int wait = 0; wait < 4; ++wait) {
    EXPECT_TRUE(SlicedWait(NoTimeLimit, steps));
  }
  EXPECT_EQ(fired_after_slice, (std::vector<int>{0, 0, 0, 1, 1}));
}

class WaitWithEvents : public ClientFixture {
 protected:
  FakeClock clock_;
  TIdAntiFreeze freeze_;
  TTimer timer_;
  int fired_ = 0;

  // Arms the timer with an expiry that is already due.
  void ArmDue(std::function<void()> handler) {
    timer_.SetOnTimer([this, handler](TObject*) {
      ++fired_;
      handler();
    });
    timer_.SetInterval(40);
    timer_.SetEnabled(true);
    clock_.Advance(40ms);
  }

  void TearDown() override {
    timer_.SetEnabled(false);
    ClientFixture::TearDown();
  }
};

TEST_F(WaitWithEvents, SendsRunEventsOnlyWhenNotLimitedToIdleSlices) {
  server().Stall(-1);
  Connect();
  for (const bool only_when_idle : {true, false}) {
    SCOPED_TRACE(only_when_idle);
    freeze_.OnlyWhenIdle = only_when_idle;
    DueTimers timers;
    client().WriteLine("NOOP");
    EXPECT_EQ(timers.fired, only_when_idle ? 0 : 2);
  }
}

TEST_F(WaitWithEvents, ReadsOfManyBlocksPumpAfterEachWaitWhenNotOnlyIdle) {
  const std::string line(6 * TIdTCPConnection::RecvBufferSize, 'x');
  server().SendLine(line).Stall(-1);
  Connect();
  freeze_.OnlyWhenIdle = false;
  ArmDue([this] { clock_.Advance(40ms); });  // due again at the next pump
  EXPECT_EQ(client().ReadLine(), line);
  // Every receive is preceded by a wait and its pump, even when the bytes
  // are already queued; the line takes at least seven receives.
  EXPECT_GE(fired_, 7);
}

TEST_F(WaitWithEvents, AHandlerClosingTheSocketEndsAnUnlimitedRead) {
  freeze_.IdleTimeOut = 30;
  server().Send("buffered").Stall(-1);
  Connect();
  ArmDue([this] { client().Binding().CloseSocket(); });
  EXPECT_THROW(client().ReadLine(), EIdConnClosedGracefully);
  EXPECT_EQ(fired_, 1);
  // Closed from outside: the connection's own flag is untouched.
  EXPECT_FALSE(client().ClosedFlag());
  EXPECT_FALSE(client().Binding().Allocated());
}

TEST_F(WaitWithEvents, AHandlerClosingTheSocketMakesAFiniteReadReturnEmpty) {
  freeze_.IdleTimeOut = 30;
  server().Stall(-1);
  Connect();
  ArmDue([this] {
    client().Binding().CloseSocket();
    timer_.SetEnabled(false);
  });
  EXPECT_EQ(client().ReadLine("", 300), "");
  EXPECT_EQ(fired_, 1);
}

TEST_F(WaitWithEvents, SilenceLimitEndsAReadFromAStallingServer) {
  freeze_.IdleTimeOut = 50;
  server().SendLine("first").Stall(-1);
  Connect();
  client().ReadSilenceLimit = 150;
  EXPECT_EQ(client().ReadLine(), "first");
  // Every quiet slice lets 100 ms pass: the bound is reached in the third.
  ArmDue([this] { clock_.Advance(100ms); });
  try {
    client().ReadLine();
    FAIL() << "no exception";
  } catch (const EIdSocketError& e) {
    EXPECT_EQ(e.ErrorNumber(), 10060);
    EXPECT_EQ(e.Message(), "Socket Error # 10060\r\nConnection timed out.");
  }
  EXPECT_EQ(fired_, 2);
}

TEST_F(WaitWithEvents, AHandlerClosingTheSocketEndsAConnectNeverAnswered) {
  freeze_.IdleTimeOut = 30;
  TUnansweredListener unanswered;
  client().Host = "127.0.0.1";
  client().Port = unanswered.Port();
  ArmDue([this] { client().Binding().CloseSocket(); });
  EXPECT_THROW(client().OpenConnection(), EIdConnClosedGracefully);
  EXPECT_EQ(fired_, 1);
  EXPECT_FALSE(client().Binding().Allocated());
}

TEST_F(WaitWithEvents, SilenceLimitEndsAConnectNeverAnswered) {
  freeze_.IdleTimeOut = 30;
  TUnansweredListener unanswered;
  client().Host = "127.0.0.1";
  client().Port = unanswered.Port();
  client().ReadSilenceLimit = 150;
  // Every quiet slice lets 100 ms pass.
  ArmDue([this] { clock_.Advance(100ms); });
  try {
    client().OpenConnection();
    FAIL() << "no exception";
  } catch (const EIdSocketError& e) {
    EXPECT_EQ(e.ErrorNumber(), 10060);
  }
  EXPECT_FALSE(client().Binding().Allocated());
  EXPECT_TRUE(client().ClosedFlag());
}

}  // namespace
