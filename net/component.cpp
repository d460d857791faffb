#include "net/component.h"

#include "net/socket_library.h"

namespace {
int live_instances = 0;
}  // namespace

TIdComponent::TIdComponent() {
  // A refusal raises before this instance counts.
  if (live_instances == 0) {
    StartSocketLibrary();
  }
  ++live_instances;
}

TIdComponent::~TIdComponent() {
  if (--live_instances == 0) {
    StopSocketLibrary();
  }
}

int TIdComponent::LiveInstances() { return live_instances; }
