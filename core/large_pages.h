#pragma once

#include <cstddef>

// Large memory pages: a message of many megabytes is stored in blocks of
// this size, aligned to it, so that the system can back each block with one
// large page and fill it with one page fault instead of hundreds.
constexpr std::size_t kLargePageSize = 2 << 20;

// Asks the system to back the whole pages inside [data, data + size) with
// large pages where it can. Only a hint: nothing changes when it cannot.
void AdviseLargePages(void* data, std::size_t size);
