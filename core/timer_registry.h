#pragma once

class TTimer;

// The event queue's list of timers; TTimer joins it for its lifetime.
void RegisterTimer(TTimer* timer);
void UnregisterTimer(TTimer* timer);
