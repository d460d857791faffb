/*
 * Frees and resizes a block with the allocator that made it. A large block uses the large-page
 * calls with a rounded capacity; others use malloc's family.
 */
#include "core/byte_block.h"

#include <cstdlib>
#include <new>

#include "core/large_memory.h"

namespace {

std::size_t RoundToLargePages(std::size_t size) {
  // Rounds up, e.g. one page plus one byte becomes two pages.
  return (size + kLargePageSize - 1) / kLargePageSize * kLargePageSize;
}

}  // namespace

TByteBlock::~TByteBlock() {
  if (large_)
    FreeLarge(data_, capacity_);
  else
    std::free(data_);
}

TByteBlock TByteBlock::Large(std::size_t size) {
  TByteBlock block;
  const std::size_t capacity = RoundToLargePages(size);
  block.data_ = static_cast<char*>(AllocateLarge(capacity));
  if (block.data_ == nullptr)
    throw std::bad_alloc();
  block.capacity_ = capacity;
  block.large_ = true;
  return block;
}

void TByteBlock::Resize(std::size_t capacity) {
  if (large_)
    capacity = RoundToLargePages(capacity);
  if (capacity == capacity_)
    return;
  if (capacity == 0) {
    // Swapping with an empty block lets its destructor free the old bytes.
    TByteBlock().Swap(*this);
    return;
  }
  void* grown = large_ ? ResizeLarge(data_, capacity_, capacity)
                       : std::realloc(data_, capacity);
  // A failed grow leaves data_ and capacity_ as they were.
  if (grown == nullptr)
    throw std::bad_alloc();
  data_ = static_cast<char*>(grown);
  capacity_ = capacity;
}
