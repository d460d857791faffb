#pragma once

#include <cstddef>
#include <cstdlib>
#include <memory>
#include <utility>

// Heap bytes that grow in place and can change owner. Large blocks grow by
// remapping their pages rather than copying them, and a block that already
// holds a long line is handed from the input buffer to a string list as it
// is.
class TByteBlock {
 public:
  TByteBlock() = default;
  explicit TByteBlock(std::size_t capacity) { Resize(capacity); }
  // The offset moves with the bytes: an aligned block stays aligned, and
  // its memory hints keep covering the bytes that are used.
  TByteBlock(TByteBlock&& other) noexcept
      : data_(std::move(other.data_)),
        offset_(std::exchange(other.offset_, 0)),
        capacity_(std::exchange(other.capacity_, 0)) {}
  TByteBlock& operator=(TByteBlock&& other) noexcept {
    data_ = std::move(other.data_);
    offset_ = std::exchange(other.offset_, 0);
    capacity_ = std::exchange(other.capacity_, 0);
    return *this;
  }

  // A block of `size` bytes whose start is a multiple of `alignment` (a
  // power of two); it is carved out of a larger allocation, whose bytes
  // outside it are never touched. Such a block is not resized. Throws
  // std::bad_alloc.
  static TByteBlock Aligned(std::size_t size, std::size_t alignment);

  char* Data() const { return data_ ? data_.get() + offset_ : nullptr; }
  std::size_t Capacity() const { return capacity_; }

  // Sets the capacity, keeping the bytes in front. Throws std::bad_alloc.
  // Not for an aligned block.
  void Resize(std::size_t capacity);

 private:
  struct TFree {
    void operator()(char* bytes) const { std::free(bytes); }
  };
  std::unique_ptr<char, TFree> data_;
  std::size_t offset_ = 0;  // of Data() in the allocation
  std::size_t capacity_ = 0;
};
