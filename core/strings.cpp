#include "core/strings.h"

#include <algorithm>
#include <cstring>

std::string TStrings::Text() const {
  std::string text;
  WriteText([&text](std::string_view piece) { text.append(piece); });
  return text;
}

std::string_view TStringList::Get(int index) const {
  const Entry& entry = index_.at(static_cast<std::size_t>(index));
  return {entry.data, entry.size};
}

char* TStringList::Reserve(std::size_t size) {
  if (size > kChunkSize / 4) {
    // A long line gets a block of its own; the current chunk goes on filling.
    chunks_.push_back(std::make_unique_for_overwrite<char[]>(size));
    chunk_bytes_ += size;
    return chunks_.back().get();
  }
  if (chunk_left_ < size) {
    // Chunks start small (a header block is a few lines) and double up to
    // kChunkSize, so short lists stay cheap and long ones need few chunks.
    next_chunk_ = std::max(next_chunk_, size);
    chunks_.push_back(std::make_unique_for_overwrite<char[]>(next_chunk_));
    chunk_bytes_ += next_chunk_;
    cursor_ = chunks_.back().get();
    chunk_left_ = next_chunk_;
    next_chunk_ = std::min(next_chunk_ * 2, kChunkSize);
  }
  char* place = cursor_;
  cursor_ += size;
  chunk_left_ -= size;
  return place;
}

void TStringList::Add(std::string_view line) {
  char* place = line.empty() ? nullptr : Reserve(line.size());
  if (place != nullptr) std::memcpy(place, line.data(), line.size());
  index_.push_back(Entry{place == nullptr ? "" : place, static_cast<std::uint32_t>(line.size())});
}

void TStringList::Clear() {
  index_.clear();
  index_.shrink_to_fit();
  chunks_.clear();
  chunk_bytes_ = 0;
  cursor_ = nullptr;
  chunk_left_ = 0;
  next_chunk_ = kFirstChunkSize;
}

std::size_t TStringList::AllocatedBytes() const {
  return index_.capacity() * sizeof(Entry) + chunk_bytes_;
}

void TMemoryStream::Write(const char* data, std::size_t size) {
  if (position_ > data_.size()) data_.resize(position_);
  const std::size_t overlap = std::min(size, data_.size() - position_);
  data_.replace(position_, overlap, data, size);
  position_ += size;
}
