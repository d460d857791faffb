#include <sys/mman.h>

#include <cstdint>

#include "core/large_memory.h"

namespace {

// A fresh mapping of `size` bytes at a multiple of kLargePageSize: a larger
// one is mapped and the ends beyond the aligned part are given back.
char* MapAligned(std::size_t size) {
  const std::size_t span = size + kLargePageSize;
  void* raw = ::mmap(nullptr, span, PROT_READ | PROT_WRITE,
                     MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (raw == MAP_FAILED)
    return nullptr;
  const auto start = reinterpret_cast<std::uintptr_t>(raw);
  const std::uintptr_t aligned =
      (start + kLargePageSize - 1) & ~std::uintptr_t{kLargePageSize - 1};
  if (aligned > start)
    ::munmap(raw, aligned - start);
  const std::uintptr_t end = start + span;
  if (end > aligned + size)
    ::munmap(reinterpret_cast<void*>(aligned + size), end - (aligned + size));
  return reinterpret_cast<char*>(aligned);
}

}  // namespace

void* AllocateLarge(std::size_t size) {
  char* data = MapAligned(size);
  if (data != nullptr)
    ::madvise(data, size, MADV_HUGEPAGE);  // a hint; refused is harmless
  return data;
}

void* ResizeLarge(void* data, std::size_t old_size, std::size_t new_size) {
  if (new_size <= old_size) {
    if (new_size < old_size)
      ::munmap(static_cast<char*>(data) + new_size, old_size - new_size);
    return data;
  }
  // The pages move to an aligned place by their page tables: large pages
  // stay whole and nothing is copied.
  char* target = MapAligned(new_size);
  if (target == nullptr)
    return nullptr;
  void* moved =
      ::mremap(data, old_size, new_size, MREMAP_MAYMOVE | MREMAP_FIXED, target);
  if (moved == MAP_FAILED) {
    ::munmap(target, new_size);
    return nullptr;
  }
  ::madvise(moved, new_size, MADV_HUGEPAGE);
  return moved;
}

void FreeLarge(void* data, std::size_t size) { ::munmap(data, size); }
