#pragma once

// The main thread's queue of pending events. Timer expiries (TTimer) become
// pending when they fall due and run only when the main thread asks for
// pending events to run; nothing ever runs them asynchronously.

// True on the thread that started the process. The one part each platform
// provides; the queue of timers is shared code.
bool IsMainThread();

// True when at least one event is due.
bool HasPendingEvents();

// Runs due events on the calling (main) thread: every due one when `all`,
// otherwise at most one. Returns how many ran.
int RunPendingEvents(bool all);
