#include <thread>

#include "core/event_queue.h"

namespace {

// Static initialisation runs on the thread that starts the process.
const std::thread::id main_thread = std::this_thread::get_id();

}  // namespace

bool IsMainThread() { return std::this_thread::get_id() == main_thread; }
