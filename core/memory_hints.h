#pragma once

#include <cstddef>

// Asks the system to provide the pages in [data, data + size) now, in one
// call, instead of one page fault each as they are first written. A hint
// only: nothing changes when the system cannot follow it.
void PrefaultPages(void* data, std::size_t size);
