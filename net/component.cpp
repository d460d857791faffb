#include "net/component.h"

namespace {
int live_instances = 0;
}  // namespace

TIdComponent::TIdComponent() { ++live_instances; }

TIdComponent::~TIdComponent() { --live_instances; }

int TIdComponent::LiveInstances() { return live_instances; }
