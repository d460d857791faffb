#pragma once

#include <cstddef>

// Hints to the system about memory the program is about to fill. Both are
// hints only: nothing changes when the system cannot follow them.

// Large memory pages: a message of many megabytes is stored in blocks of
// this size, aligned to it, so that the system can back each block with one
// large page and fill it with one page fault instead of hundreds.
constexpr std::size_t kLargePageSize = 2 << 20;

// Asks the system to back the whole pages inside [data, data + size) with
// large pages where it can.
void AdviseLargePages(void* data, std::size_t size);

// Asks the system to provide the pages in [data, data + size) now, in one
// call, instead of one page fault each as they are first written.
void PrefaultPages(void* data, std::size_t size);
