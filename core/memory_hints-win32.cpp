#include "core/memory_hints.h"

// Large pages on Windows must be allocated as such, with a privilege that a
// console program run from scripts does not hold, and fresh pages cannot be
// requested ahead of use; the program runs the same without either hint.
void AdviseLargePages(void*, std::size_t) {}

void PrefaultPages(void*, std::size_t) {}
