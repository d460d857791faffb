/*
 * Rounds the range inward to whole system pages before advising huge pages; for example, with
 * 4096-byte pages, start 5000 and size 10000 give 8192 to 12288.
 */
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

#include "core/large_pages.h"

void AdviseLargePages(void* data, std::size_t size) {
  const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
  const auto start = reinterpret_cast<std::uintptr_t>(data);
  const std::uintptr_t first = (start + page - 1) / page * page;
  const std::uintptr_t last = (start + size) / page * page;
  if (last > first)
    ::madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
}
