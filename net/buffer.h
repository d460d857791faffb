#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "core/byte_block.h"

// The connection's growable byte buffer: bytes are appended at the end and
// removed from the front. Removal only advances a read offset; the live
// bytes are moved to the front when more room is needed and the dead space
// is at least as large as they are (or when everything was taken), so
// reading a long stream costs time linear in its size however the bytes are
// split into lines.
class TIdBuffer {
 public:
  std::size_t Size() const { return end_ - start_; }
  const char* Data() const { return Base() + start_; }
  std::string_view View() const { return {Data(), Size()}; }
  char* MutableData() { return Base() + start_; }

  void Clear();
  // Sets the size; new bytes are zero.
  void SetSize(std::size_t size);
  void Append(const char* bytes, std::size_t count);
  // Room for `count` more bytes after the end, for a receive to fill in
  // place; Commit then makes the bytes it got part of the buffer.
  char* AppendSpace(std::size_t count);
  void Commit(std::size_t count);
  // Removes the first `count` bytes; EIdNotEnoughDataInBuffer when fewer.
  void Remove(std::size_t count);
  // Removes the first `count` bytes by handing over the storage that holds
  // them, where they start at `offset`; the bytes after them stay in the
  // buffer (in new storage). EIdNotEnoughDataInBuffer when fewer.
  TByteBlock DetachFront(std::size_t count, std::size_t& offset);

 private:
  char* Base() const;
  void Grow(std::size_t capacity);

  // Fault in the pages ahead of a receive when the buffer holds a line of
  // megabytes.
  void PrefaultAhead(std::size_t count);

  TByteBlock block_;
  std::size_t start_ = 0;
  std::size_t end_ = 0;
  // The block's pages before this offset were prefaulted.
  std::size_t prefaulted_ = 0;
};
