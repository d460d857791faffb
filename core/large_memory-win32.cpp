#include <malloc.h>

#include "core/large_memory.h"

// Large pages on Windows must be allocated as such, with a privilege that a
// console program run from scripts does not hold; the blocks keep their
// alignment with the runtime's aligned heap and use small pages.

void* AllocateLarge(std::size_t size) {
  return ::_aligned_malloc(size, kLargePageSize);
}

void* ResizeLarge(void* data, std::size_t, std::size_t new_size) {
  return ::_aligned_realloc(data, new_size, kLargePageSize);
}

void FreeLarge(void* data, std::size_t) { ::_aligned_free(data); }
