// Event pumping inside waits: which settings let which timer expiries run,
// and when a watchdog-like handler gets its turn during a read.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <thread>

#include "core/timer.h"
#include "net/antifreeze.h"
#include "net/exceptions.h"
#include "tests/net/client_fixture.h"
#include "tests/support/unanswered_listener.h"

namespace {

using namespace std::chrono_literals;

// Two timers that are due when the pump is called.
struct DueTimers {
  TTimer a, b;
  int fired = 0;
  DueTimers() {
    for (TTimer* t : {&a, &b}) {
      t->SetInterval(1);
      t->SetOnTimer([this](TObject*) { ++fired; });
      t->SetEnabled(true);
    }
    std::this_thread::sleep_for(5ms);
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

class WaitWithEvents : public ClientFixture {
 protected:
  TIdAntiFreeze freeze_;
  TTimer timer_;
  int fired_ = 0;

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

TEST_F(WaitWithEvents, ExpiriesWaitWhileDataKeepsArriving) {
  freeze_.IdleTimeOut = 200;
  // Pieces every 20 ms for about 300 ms: no slice of 200 ms is quiet.
  for (int i = 0; i < 15; ++i) server().Send("piece ").Stall(20);
  server().Send("\r\n").Stall(400).Send("late\r\n").Stall(-1);
  Connect();
  timer_.SetInterval(30);
  timer_.SetOnTimer([this](TObject*) { ++fired_; });
  timer_.SetEnabled(true);
  EXPECT_EQ(client().ReadLine().size(), 15 * 6u);
  EXPECT_EQ(fired_, 0);
  // The quiet stretch before "late" lets the due expiry run.
  EXPECT_EQ(client().ReadLine(), "late");
  EXPECT_GE(fired_, 1);
}

TEST_F(WaitWithEvents, AHandlerClosingTheSocketEndsAnUnlimitedRead) {
  freeze_.IdleTimeOut = 30;
  server().Send("buffered").Stall(-1);
  Connect();
  timer_.SetInterval(60);
  timer_.SetOnTimer([this](TObject*) {
    ++fired_;
    client().Binding().CloseSocket();
  });
  timer_.SetEnabled(true);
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
  timer_.SetInterval(40);
  timer_.SetOnTimer([this](TObject*) {
    ++fired_;
    client().Binding().CloseSocket();
    timer_.SetEnabled(false);
  });
  timer_.SetEnabled(true);
  EXPECT_EQ(client().ReadLine("", 300), "");
  EXPECT_EQ(fired_, 1);
}

TEST_F(WaitWithEvents, SilenceLimitEndsAReadFromAStallingServer) {
  freeze_.IdleTimeOut = 50;
  server().SendLine("first").Stall(-1);
  Connect();
  client().ReadSilenceLimit = 150;
  EXPECT_EQ(client().ReadLine(), "first");
  try {
    client().ReadLine();
    FAIL() << "no exception";
  } catch (const EIdSocketError& e) {
    EXPECT_EQ(e.ErrorNumber(), 10060);
    EXPECT_EQ(e.Message(), "Socket Error # 10060\r\nConnection timed out.");
  }
}

TEST_F(WaitWithEvents, SilenceLimitCountsFromTheStartOfEachWait) {
  freeze_.IdleTimeOut = 50;
  // About 400 ms in all, never silent for 150 ms.
  for (int i = 0; i < 10; ++i) server().Send("x").Stall(40);
  server().Send("\r\n").Stall(-1);
  Connect();
  client().ReadSilenceLimit = 150;
  EXPECT_EQ(client().ReadLine(), "xxxxxxxxxx");
}

TEST_F(WaitWithEvents, AHandlerClosingTheSocketEndsAConnectNeverAnswered) {
  freeze_.IdleTimeOut = 30;
  TUnansweredListener unanswered;
  client().Host = "127.0.0.1";
  client().Port = unanswered.Port();
  timer_.SetInterval(60);
  timer_.SetOnTimer([this](TObject*) {
    ++fired_;
    client().Binding().CloseSocket();
  });
  timer_.SetEnabled(true);
  EXPECT_THROW(client().OpenConnection(), EIdConnClosedGracefully);
  EXPECT_EQ(fired_, 1);
  EXPECT_FALSE(client().Binding().Allocated());
}

TEST_F(WaitWithEvents, SilenceLimitEndsAConnectNeverAnswered) {
  freeze_.IdleTimeOut = 50;
  TUnansweredListener unanswered;
  client().Host = "127.0.0.1";
  client().Port = unanswered.Port();
  client().ReadSilenceLimit = 150;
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
