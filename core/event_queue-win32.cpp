#include <windows.h>

#include "core/event_queue.h"

namespace {

// Static initialisation runs on the thread that starts the process.
const DWORD main_thread = ::GetCurrentThreadId();

}  // namespace

bool IsMainThread() { return ::GetCurrentThreadId() == main_thread; }
