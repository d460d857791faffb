#include "core/event_queue.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <vector>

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

// The main thread of a Linux process has the process id as its thread id.
bool IsMainThread() { return gettid() == getpid(); }

bool HasPendingEvents() {
  const auto now = std::chrono::steady_clock::now();
  for (TTimer* timer : Timers()) {
    if (timer->Due(now)) return true;
  }
  return false;
}

int RunPendingEvents(bool all) {
  const auto now = std::chrono::steady_clock::now();
  // A handler may create or destroy timers, so walk a snapshot and check
  // each one is still registered before firing it.
  const std::vector<TTimer*> snapshot = Timers();
  int ran = 0;
  for (TTimer* timer : snapshot) {
    const auto& live = Timers();
    if (std::find(live.begin(), live.end(), timer) == live.end()) continue;
    if (!timer->Due(now)) continue;
    timer->Fire(now);
    ++ran;
    if (!all) break;
  }
  return ran;
}
