#include "core/byte_block.h"

#include <new>

void TByteBlock::Resize(std::size_t capacity) {
  if (capacity == capacity_)
    return;
  if (capacity == 0) {
    data_.reset();
    capacity_ = 0;
    return;
  }
  void* grown = std::realloc(data_.get(), capacity);
  if (grown == nullptr)
    throw std::bad_alloc();
  data_.release();
  data_.reset(static_cast<char*>(grown));
  capacity_ = capacity;
}

TByteBlock TByteBlock::Aligned(std::size_t size, std::size_t alignment) {
  TByteBlock block;
  block.data_.reset(static_cast<char*>(std::aligned_alloc(alignment, size)));
  if (block.data_ == nullptr)
    throw std::bad_alloc();
  block.capacity_ = size;
  return block;
}
