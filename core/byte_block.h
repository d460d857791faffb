#pragma once

#include <cstddef>
#include <utility>

// Heap bytes that grow in place and can change owner. A block that already
// holds a long line is handed from the input buffer to a string list as it
// is. A large block (see core/large_memory.h) grows by moving its pages, not
// by copying them, and keeps its large pages while doing so.
class TByteBlock {
 public:
  TByteBlock() = default;
  explicit TByteBlock(std::size_t capacity) { Resize(capacity); }
  TByteBlock(TByteBlock&& other) noexcept { Swap(other); }
  TByteBlock& operator=(TByteBlock&& other) noexcept {
    TByteBlock(std::move(other)).Swap(*this);
    return *this;
  }
  ~TByteBlock();

  // A large block of at least `size` bytes: its capacity, and every
  // capacity it is resized to, is rounded up to a multiple of
  // kLargePageSize. Throws std::bad_alloc.
  static TByteBlock Large(std::size_t size);

  char* Data() const { return data_; }
  std::size_t Capacity() const { return capacity_; }
  bool IsLarge() const { return large_; }

  // Sets the capacity, keeping the bytes in front. Throws std::bad_alloc.
  void Resize(std::size_t capacity);

 private:
  void Swap(TByteBlock& other) noexcept {
    std::swap(data_, other.data_);
    std::swap(capacity_, other.capacity_);
    std::swap(large_, other.large_);
  }

  char* data_ = nullptr;
  std::size_t capacity_ = 0;
  bool large_ = false;
};
