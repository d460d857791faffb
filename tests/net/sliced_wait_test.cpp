// The slicing of waits, followed step by step with a scripted probe.
#include "net/sliced_wait.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "net/antifreeze.h"
#include "net/exceptions.h"
#include "net/time_limit.h"
#include "tests/support/fake_clock.h"

namespace {

// Records every step; the probe reports ready at slice `ready_at` (1-based).
struct Recorder {
  // The steps in call order: "check" for CheckOpen, the requested milliseconds for Probe, and
  // "pump idle" or "pump busy" for Pump.
  std::vector<std::string> log;
  // Counts Probe calls, starting at 1 for the first slice.
  int slices = 0;
  // With 0 the probe is never ready, because `slices` is pre-incremented to 1 before the
  // comparison.
  int ready_at = 0;
  int fail_check_at = 0;  // CheckOpen raises on this call (1-based)
  // Counts CheckOpen calls. A `fail_check_at` of 0 never matches, so the default never throws.
  int checks = 0;

  // The callbacks capture `this`, so the Recorder has to outlive every SlicedWait call that uses
  // these steps.
  TSlicedWaitSteps Steps() {
    TSlicedWaitSteps steps;
    steps.CheckOpen = [this] {
      log.push_back("check");
      if (++checks == fail_check_at)
        throw EIdConnClosedGracefully();
    };
    steps.Probe = [this](int ms) {
      log.push_back(std::to_string(ms));
      // Returns true on exactly one probe, the `ready_at`-th; every later slice reports not ready
      // again.
      return ++slices == ready_at;
    };
    // The logs show "pump busy" only after a probe that found data and "pump idle" after one that
    // did not.
    steps.Pump = [this](bool idle) {
      log.push_back(idle ? "pump idle" : "pump busy");
    };
    return steps;
  }
};

struct SliceCase {
  const char* name;
  std::optional<int> idle_time_out;  // no TIdAntiFreeze when empty
  bool active;
  // The total wait in milliseconds, or NoTimeLimit.
  int timeout;
  int ready_at;
  bool result;
  // The exact sequence of steps expected in `log`, compared in full.
  std::vector<std::string> log;
};

class SlicingRows : public ::testing::TestWithParam<SliceCase> {};

// A TIdAntiFreeze exists only when the row gives an idle time-out. It becomes the current instance
// on construction and is destroyed when the test ends.
TEST_P(SlicingRows, SlicesAndPumpsInOrder) {
  const SliceCase& row = GetParam();
  std::unique_ptr<TIdAntiFreeze> freeze;
  if (row.idle_time_out) {
    freeze = std::make_unique<TIdAntiFreeze>();
    freeze->IdleTimeOut = *row.idle_time_out;
    freeze->Active = row.active;
  }
  Recorder recorder;
  recorder.ready_at = row.ready_at;
  EXPECT_EQ(SlicedWait(row.timeout, recorder.Steps()), row.result);
  EXPECT_EQ(recorder.log, row.log);
}

// Worked example: 600 ms with IdleTimeOut 250 makes three slices, the 100 ms remainder first and
// then 250 and 250. All three checks run before the first probe. 500 ms splits into two 250 ms
// slices with no zero-length slice. A ready probe ends the wait with "pump busy". A timeout of 0
// still probes once. An inactive or missing anti-freeze gives one probe for the whole time.
// NoTimeLimit with an anti-freeze checks before each 250 ms slice until ready; without one, it is
// a single probe logged as "-2".
INSTANTIATE_TEST_SUITE_P(
    Waits, SlicingRows,
    ::testing::Values(SliceCase{"SixHundredQuiet",
                                250,
                                true,
                                600,
                                0,
                                false,
                                {"check", "check", "check", "100", "pump idle",
                                 "250", "pump idle", "250", "pump idle"}},
                      SliceCase{"SixHundredReadyInSecondSlice",
                                250,
                                true,
                                600,
                                2,
                                true,
                                {"check", "check", "check", "100", "pump idle",
                                 "250", "pump busy"}},
                      SliceCase{"ExactMultiple",
                                250,
                                true,
                                500,
                                0,
                                false,
                                {"check", "check", "250", "pump idle", "250",
                                 "pump idle"}},
                      SliceCase{"OneSliceAtTheLimit",
                                250,
                                true,
                                250,
                                0,
                                false,
                                {"check", "250", "pump idle"}},
                      SliceCase{"ShortWait",
                                250,
                                true,
                                100,
                                1,
                                true,
                                {"check", "100", "pump busy"}},
                      SliceCase{"ZeroDoesNotWait",
                                250,
                                true,
                                0,
                                0,
                                false,
                                {"check", "0", "pump idle"}},
                      SliceCase{"InactiveIsOneWait",
                                250,
                                false,
                                600,
                                0,
                                false,
                                {"check", "600", "pump idle"}},
                      SliceCase{"NoAntiFreezeIsOneWait",
                                std::nullopt,
                                true,
                                600,
                                0,
                                false,
                                {"check", "600", "pump idle"}},
                      SliceCase{"NoLimitSlicesUntilReady",
                                250,
                                true,
                                NoTimeLimit,
                                3,
                                true,
                                {"check", "250", "pump idle", "check", "250",
                                 "pump idle", "check", "250", "pump busy"}},
                      SliceCase{"NoLimitWithoutAntiFreeze",
                                std::nullopt,
                                true,
                                NoTimeLimit,
                                1,
                                true,
                                {"check", "-2", "pump busy"}}),
    [](const auto& info) { return std::string(info.param.name); });

// During an unlimited wait a check runs before every slice. Making the third check throw therefore
// ends the wait after two probes, and the exception leaves SlicedWait unchanged.
TEST(SlicedWait, ASocketClosedDuringAnUnlimitedWaitEndsItAtTheNextSlice) {
  TIdAntiFreeze freeze;
  Recorder recorder;
  recorder.fail_check_at = 3;
  EXPECT_THROW(SlicedWait(NoTimeLimit, recorder.Steps()),
               EIdConnClosedGracefully);
  EXPECT_EQ(recorder.slices, 2);
}

// The third argument is a silence limit of 100 ms. The probe advances the fake clock by exactly
// what it was asked, so the slices must add up to 100 and never be negative. With or without an
// anti-freeze, the wait then raises 10060 with its timed-out text.
TEST(SlicedWait, SilenceLimitEndsAnUnlimitedWaitWithTimedOut) {
  FakeClock clock;
  for (const bool with_freeze : {true, false}) {
    SCOPED_TRACE(with_freeze);
    std::unique_ptr<TIdAntiFreeze> freeze;
    if (with_freeze) {
      freeze = std::make_unique<TIdAntiFreeze>();
      freeze->IdleTimeOut = 40;
    }
    int waited = 0;
    TSlicedWaitSteps steps;
    steps.CheckOpen = [] {};
    steps.Probe = [&waited, &clock](int ms) {
      EXPECT_GE(ms, 0);  // never a wait without end
      waited += ms;
      clock.Advance(std::chrono::milliseconds(ms));
      return false;
    };
    steps.Pump = [](bool) {};
    try {
      SlicedWait(NoTimeLimit, steps, 100);
      FAIL() << "no exception";
    } catch (const EIdSocketError& e) {
      EXPECT_EQ(e.ErrorNumber(), 10060);
      EXPECT_EQ(e.Message(), "Socket Error # 10060\r\nConnection timed out.");
    }
    EXPECT_EQ(waited, 100);
  }
}

// Each wait takes 80 ms, under the 100 ms limit. If the silence limit counted across calls, the
// second wait would reach 160 ms and raise. It returns true instead, so the limit restarts with
// each call.
TEST(SlicedWait, SilenceLimitCountsFromTheStartOfEachWait) {
  FakeClock clock;
  TIdAntiFreeze freeze;
  freeze.IdleTimeOut = 50;
  // Every slice takes 40 ms and every second one finds data: 80 ms pass in
  // each wait, 160 in all.
  int slices = 0;
  TSlicedWaitSteps steps;
  steps.CheckOpen = [] {};
  steps.Probe = [&](int) {
    clock.Advance(std::chrono::milliseconds(40));
    return ++slices % 2 == 0;
  };
  steps.Pump = [](bool) {};
  EXPECT_TRUE(SlicedWait(NoTimeLimit, steps, 100));
  EXPECT_TRUE(SlicedWait(NoTimeLimit, steps, 100));
  EXPECT_EQ(slices, 4);
}

// With a finite timeout the silence limit of 10 is ignored. The 30 ms wait runs as one probe and
// returns false without raising.
TEST(SlicedWait, SilenceLimitLeavesFiniteWaitsAlone) {
  Recorder recorder;
  EXPECT_FALSE(SlicedWait(30, recorder.Steps(), 10));
  EXPECT_EQ(recorder.log,
            (std::vector<std::string>{"check", "30", "pump idle"}));
}

// The newest instance becomes current. Destroying an older instance does not change the current
// one, and destroying the current one leaves nullptr rather than falling back to an earlier
// instance.
TEST(AntiFreeze, TheNewestInstanceIsCurrentUntilItIsDestroyed) {
  auto first = std::make_unique<TIdAntiFreeze>();
  EXPECT_EQ(TIdAntiFreeze::Current(), first.get());
  auto second = std::make_unique<TIdAntiFreeze>();
  EXPECT_EQ(TIdAntiFreeze::Current(), second.get());
  first.reset();  // not current: leaves the reference alone
  EXPECT_EQ(TIdAntiFreeze::Current(), second.get());
  second.reset();
  EXPECT_EQ(TIdAntiFreeze::Current(), nullptr);
}

}  // namespace
