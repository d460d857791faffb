#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

#include "core/memory_hints.h"

namespace {

// Older kernels lack it and refuse the advice, which is harmless.
#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23
#endif

// madvise on the whole pages inside [data, data + size).
void AdviseWholePages(void* data, std::size_t size, int advice) {
  const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
  const auto start = reinterpret_cast<std::uintptr_t>(data);
  const std::uintptr_t first = (start + page - 1) / page * page;
  const std::uintptr_t last = (start + size) / page * page;
  if (last > first)
    ::madvise(reinterpret_cast<void*>(first), last - first, advice);
}

}  // namespace

void PrefaultPages(void* data, std::size_t size) {
  AdviseWholePages(data, size, MADV_POPULATE_WRITE);
}
