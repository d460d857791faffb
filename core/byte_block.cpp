#include "core/byte_block.h"

#include <cstdint>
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
  block.Resize(size + alignment - 1);
  const auto start = reinterpret_cast<std::uintptr_t>(block.data_.get());
  block.offset_ = static_cast<std::size_t>(-start & (alignment - 1));
  block.capacity_ = size;
  return block;
}
