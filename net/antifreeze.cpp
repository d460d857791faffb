#include "net/antifreeze.h"

#include "core/event_queue.h"

namespace {
TIdAntiFreeze* current_instance = nullptr;
}  // namespace

TIdAntiFreeze::TIdAntiFreeze() { current_instance = this; }

TIdAntiFreeze::~TIdAntiFreeze() {
  if (current_instance == this)
    current_instance = nullptr;
}

TIdAntiFreeze* TIdAntiFreeze::Current() { return current_instance; }

void TIdAntiFreeze::PumpPendingEvents(bool idle) {
  const TIdAntiFreeze* self = current_instance;
  if (self == nullptr || !IsMainThread())
    return;
  if (!(idle || !self->OnlyWhenIdle) || !self->Active)
    return;
  if (self->ApplicationHasPriority) {
    RunPendingEvents(true);
  } else if (HasPendingEvents()) {
    RunPendingEvents(false);
  }
}
