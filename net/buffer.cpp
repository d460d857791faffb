#include "net/buffer.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "core/large_memory.h"
#include "core/memory_hints.h"
#include "net/exceptions.h"

char* TIdBuffer::Base() const {
  // An empty buffer may have no storage yet; its views still need a place.
  static char none = 0;
  return block_.Data() != nullptr ? block_.Data() : &none;
}

void TIdBuffer::Clear() {
  start_ = 0;
  end_ = 0;
}

void TIdBuffer::SetSize(std::size_t size) {
  if (size > Size()) {
    const std::size_t grow = size - Size();
    std::memset(AppendSpace(grow), 0, grow);
    Commit(grow);
  }
  end_ = start_ + size;
}

char* TIdBuffer::AppendSpace(std::size_t count) {
  if (block_.Capacity() - end_ < count) {
    // Compact only when the dead front is at least as large as the live
    // part: each byte is then moved a bounded number of times on average.
    if (start_ > 0 && start_ >= Size()) {
      std::memmove(Base(), Data(), Size());
      end_ -= start_;
      start_ = 0;
    }
    if (block_.Capacity() - end_ < count)
      Grow(std::max(end_ + count, block_.Capacity() * 2));
  }
  PrefaultAhead(count);
  return Base() + end_;
}

void TIdBuffer::Grow(std::size_t capacity) {
  if (capacity < 2 * kLargePageSize || block_.IsLarge()) {
    block_.Resize(capacity);
    return;
  }
  // Only a line of megabytes makes the buffer this large. It moves once to
  // a large block, filled with a page fault per large page instead of one
  // per small page (first touches of pages are costly on some virtual
  // machines), which then grows without copying.
  TByteBlock grown = TByteBlock::Large(capacity);
  if (Size() > 0)
    std::memcpy(grown.Data(), Data(), Size());
  block_ = std::move(grown);
  end_ -= start_;
  start_ = 0;
  prefaulted_ = 0;  // the new block's own pages are not prefaulted yet
}

void TIdBuffer::PrefaultAhead(std::size_t count) {
  // A step at a time, so the buffer holds at most a step more than it uses.
  constexpr std::size_t kStep = 1 << 20;
  if (block_.Capacity() < kStep || end_ + count <= prefaulted_)
    return;
  const std::size_t from = std::max(prefaulted_, end_);
  const std::size_t to = std::min(block_.Capacity(), from + kStep);
  PrefaultPages(Base() + from, to - from);
  prefaulted_ = to;
}

void TIdBuffer::Commit(std::size_t count) { end_ += count; }

void TIdBuffer::Append(const char* bytes, std::size_t count) {
  if (count == 0)
    return;
  std::memcpy(AppendSpace(count), bytes, count);
  Commit(count);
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

TByteBlock TIdBuffer::DetachFront(std::size_t count, std::size_t& offset) {
  if (count > Size())
    throw EIdNotEnoughDataInBuffer();
  offset = start_;
  TByteBlock taken = std::move(block_);
  prefaulted_ = 0;
  const char* rest = taken.Data() + start_ + count;
  const std::size_t rest_size = Size() - count;
  Clear();
  Append(rest, rest_size);
  return taken;
}
