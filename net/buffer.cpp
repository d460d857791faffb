#include "net/buffer.h"

#include "net/exceptions.h"

void TIdBuffer::Clear() {
  data_.clear();
  start_ = 0;
}

void TIdBuffer::SetSize(std::size_t size) {
  if (start_ > 0) {
    data_.erase(0, start_);
    start_ = 0;
  }
  data_.resize(size, '\0');
}

void TIdBuffer::Append(const char* bytes, std::size_t count) {
  if (count == 0)
    return;
  // Compact only when the dead front is at least as large as the live part:
  // each byte is then moved a bounded number of times on average.
  if (start_ > 0 && start_ >= Size()) {
    data_.erase(0, start_);
    start_ = 0;
  }
  data_.append(bytes, count);
}

void TIdBuffer::Remove(std::size_t count) {
  if (count > Size())
    throw EIdNotEnoughDataInBuffer();
  if (count == Size()) {
    Clear();
    return;
  }
  start_ += count;
}
