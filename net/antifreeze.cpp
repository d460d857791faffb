/*
 * One process-wide pointer names the newest instance; the static pumps read its settings to decide
 * whether the main thread's pending events run during a wait.
 */
#include "net/antifreeze.h"

#include "core/event_queue.h"

namespace {
TIdAntiFreeze* current_instance = nullptr;
}  // namespace

TIdAntiFreeze::TIdAntiFreeze() { current_instance = this; }

TIdAntiFreeze::~TIdAntiFreeze() {
  // Only the current instance clears the pointer, so destroying the newest leaves none current
  // even while older instances live.
  if (current_instance == this)
    current_instance = nullptr;
}

TIdAntiFreeze* TIdAntiFreeze::Current() { return current_instance; }

void TIdAntiFreeze::PumpPendingEvents(bool idle) {
  const TIdAntiFreeze* self = current_instance;
  // The thread test is a system call: it comes last, after the cheap tests.
  if (self == nullptr || !(idle || !self->OnlyWhenIdle) || !self->Active)
    return;
  if (!IsMainThread())
    return;
  if (self->ApplicationHasPriority) {
    RunPendingEvents(true);
  } else if (HasPendingEvents()) {
    RunPendingEvents(false);
  }
}

bool TIdAntiFreeze::PumpsWhileBusy() {
  const TIdAntiFreeze* self = current_instance;
  return self != nullptr && self->Active && !self->OnlyWhenIdle;
}
