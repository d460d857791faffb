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
