#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The connection's growable byte buffer: bytes are appended at the end and
// removed from the front. Removal only advances a read offset; the live
// bytes are moved to the front when the dead space outgrows them (or when
// everything was taken), so reading a long stream costs time linear in its
// size however the bytes are split into lines.
class TIdBuffer {
 public:
  std::size_t Size() const { return data_.size() - start_; }
  const char* Data() const { return data_.data() + start_; }
  std::string_view View() const { return {Data(), Size()}; }
  char* MutableData() { return data_.data() + start_; }

  void Clear();
  // Sets the size; new bytes are zero. Used to give a receive block its area.
  void SetSize(std::size_t size);
  void Append(const char* bytes, std::size_t count);
  // Removes the first `count` bytes; EIdNotEnoughDataInBuffer when fewer.
  void Remove(std::size_t count);

 private:
  std::string data_;
  std::size_t start_ = 0;
};
