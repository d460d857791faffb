#include "core/memory_hints.h"

// Fresh pages cannot be requested ahead of use; the program runs the same
// without the hint.
void PrefaultPages(void*, std::size_t) {}
