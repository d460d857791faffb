#include "core/spool.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <utility>

#include "core/large_memory.h"

TSpool::TSpool(TSpoolFileOpener open, std::size_t memory)
    : open_(std::move(open)), limit_(memory) {}

void TSpool::Write(const char* data, std::size_t size) {
  if (size == 0)
    return;
  // Kept for the next text too, so its pages are faulted in once.
  if (memory_.Capacity() == 0)
    memory_.Resize(limit_);
  if (!memory_.IsLarge() && limit_ >= kLargePageSize &&
      used_ + size > kLargeAt)
    MoveToLargePages();
  if (file_ == nullptr && used_ + size <= limit_) {
    std::memcpy(memory_.Data() + used_, data, size);
    used_ += size;
    size_ += size;
    return;
  }
  if (used_ + size > limit_)
    SpillMemory();
  if (size >= limit_) {
    // A piece as large as the memory gains nothing from a copy there.
    file_->Write(data, size);
  } else {
    std::memcpy(memory_.Data() + used_, data, size);
    used_ += size;
  }
  size_ += size;
}

void TSpool::MoveToLargePages() {
  TByteBlock large = TByteBlock::Large(limit_);
  std::memcpy(large.Data(), memory_.Data(), used_);
  memory_ = std::move(large);
}

void TSpool::SpillMemory() {
  if (file_ == nullptr)
    file_ = open_();
  if (used_ > 0)
    file_->Write(memory_.Data(), used_);
  used_ = 0;
}

void TSpool::CopyTo(const TStrings::TTextSink& sink, const TFileSender& send) {
  if (file_ == nullptr) {
    if (used_ > 0)
      sink(std::string_view(memory_.Data(), used_));
    return;
  }
  SpillMemory();
  // Read back through memory, a large text makes a trip out of the system's
  // cache into this process and back; the system's own copy skips it.
  std::uint64_t copied = 0;
  if (send && file_->SystemHandle() != -1)
    copied = std::min<std::uint64_t>(send(file_->SystemHandle(), size_), size_);
  file_->Seek(copied);
  while (copied < size_) {
    const std::size_t n = file_->Read(memory_.Data(), limit_);
    if (n == 0)
      break;
    copied += n;
    sink(std::string_view(memory_.Data(), n));
  }
  if (copied != size_)
    throw ESpoolError("spool file shorter than its text");
}

void TSpool::Clear() {
  file_.reset();
  used_ = 0;
  size_ = 0;
}
