#include "core/event_queue.h"

#include <algorithm>
#include <vector>

#include "core/clock.h"
#include "core/timer.h"
#include "core/timer_registry.h"

namespace {

std::vector<TTimer*>& Timers() {
  static std::vector<TTimer*> timers;
  return timers;
}

}  // namespace

void RegisterTimer(TTimer* timer) { Timers().push_back(timer); }

void UnregisterTimer(TTimer* timer) {
  auto& timers = Timers();
  timers.erase(std::remove(timers.begin(), timers.end(), timer), timers.end());
}

bool HasPendingEvents() {
  const auto now = ClockNow();
  for (TTimer* timer : Timers()) {
    if (timer->Due(now))
      return true;
  }
  return false;
}

int RunPendingEvents(bool all) {
  const auto now = ClockNow();
  // A handler may create or destroy timers, so walk a snapshot and check
  // each one is still registered before firing it.
  const std::vector<TTimer*> snapshot = Timers();
  int ran = 0;
  for (TTimer* timer : snapshot) {
    const auto& live = Timers();
    if (std::find(live.begin(), live.end(), timer) == live.end())
      continue;
    if (!timer->Due(now))
      continue;
    timer->Fire(now);
    ++ran;
    if (!all)
      break;
  }
  return ran;
}
