#include "core/strings.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <stdexcept>

#include "core/memory_hints.h"

void TStrings::WriteText(const TTextSink& sink) const {
  const int n = Count();
  for (int i = 0; i < n; ++i) {
    sink(Get(i));
    sink(std::string_view("\r\n", 2));
  }
}

std::string TStrings::Text() const {
  std::string text;
  WriteText([&text](std::string_view piece) { text.append(piece); });
  return text;
}

const TStringList::TChunk& TStringList::ChunkOf(int index) const {
  const auto after = std::upper_bound(
      chunks_.begin(), chunks_.end(), index,
      [](int line, const TChunk& chunk) { return line < chunk.first_line; });
  return *(after - 1);
}

std::uint32_t TStringList::LineEnd(int index) const {
  return index_[static_cast<std::size_t>(index / kIndexBlockLines)]
               [index % kIndexBlockLines];
}

std::string_view TStringList::Get(int index) const {
  if (index < 0 || index >= count_)
    throw std::out_of_range("TStringList::Get");
  const TChunk& chunk = ChunkOf(index);
  const std::size_t start = index == chunk.first_line ? 0 : LineEnd(index - 1);
  // The last line of a chunk ends where the chunk does, however long it is.
  const std::size_t end = index == chunk.first_line + chunk.lines - 1
                              ? chunk.end - chunk.begin
                              : LineEnd(index);
  return {chunk.block.Data() + chunk.begin + start, end - start - 2};
}

TByteBlock TStringList::NewBlock(std::size_t size) {
  auto best = spare_.end();
  for (auto it = spare_.begin(); it != spare_.end(); ++it) {
    if (it->Capacity() >= size &&
        (best == spare_.end() || it->Capacity() < best->Capacity())) {
      best = it;
    }
  }
  if (best != spare_.end()) {
    TByteBlock block = std::move(*best);
    spare_.erase(best);
    return block;
  }
  if (size >= kOwnChunkLine)
    return TByteBlock(size);
  // Chunks start small (a header block is a few lines) and double up to
  // kChunkSize, so short lists stay cheap and long ones need few chunks.
  next_chunk_ = std::max(next_chunk_, size);
  if (next_chunk_ == kChunkSize) {
    return TByteBlock::Large(kChunkSize);
  }
  TByteBlock block(next_chunk_);
  next_chunk_ = std::min(next_chunk_ * 2, kChunkSize);
  return block;
}

TStringList::TChunk& TStringList::StartChunk(TByteBlock block,
                                             std::size_t begin) {
  chunks_.push_back(TChunk{std::move(block), begin, begin, count_, 0});
  return chunks_.back();
}

TStringList::TChunk& TStringList::ChunkFor(std::size_t size) {
  if (!chunks_.empty()) {
    TChunk& last = chunks_.back();
    // Offsets in the index are 32 bits wide.
    if (last.block.Capacity() - last.end >= size &&
        last.end - last.begin + size <=
            std::numeric_limits<std::uint32_t>::max()) {
      return last;
    }
  }
  return StartChunk(NewBlock(size), 0);
}

void TStringList::IndexLine(TChunk& chunk) {
  if (static_cast<std::size_t>(count_ / kIndexBlockLines) == index_.size()) {
    index_.push_back(
        std::make_unique_for_overwrite<std::uint32_t[]>(kIndexBlockLines));
    // From the second block on the list is a long message, which will
    // fill the block: its pages are faulted in at once.
    if (index_.size() > 1) {
      PrefaultPages(index_.back().get(),
                    kIndexBlockLines * sizeof(std::uint32_t));
    }
  }
  index_[static_cast<std::size_t>(count_ / kIndexBlockLines)]
        [count_ % kIndexBlockLines] =
            static_cast<std::uint32_t>(chunk.end - chunk.begin);
  ++chunk.lines;
  ++count_;
}

void TStringList::Add(std::string_view line) {
  const std::size_t size = line.size() + 2;
  TChunk& chunk = ChunkFor(size);
  char* place = chunk.block.Data() + chunk.end;
  if (!line.empty())
    std::memcpy(place, line.data(), line.size());
  place[line.size()] = '\r';
  place[line.size() + 1] = '\n';
  chunk.end += size;
  IndexLine(chunk);
}

void TStringList::AddOwnedLine(TByteBlock block, std::size_t offset,
                               std::size_t size) {
  TChunk& chunk = StartChunk(std::move(block), offset);
  chunk.end = offset + size + 2;
  IndexLine(chunk);
}

void TStringList::Clear() {
  // The next fill (the next message) reuses the blocks of this one; blocks
  // it leaves unused go at the following Clear, so what is kept never
  // exceeds one fill.
  spare_.clear();
  for (TChunk& chunk : chunks_) {
    if (chunk.block.Capacity() <= kChunkSize)
      spare_.push_back(std::move(chunk.block));
  }
  chunks_.clear();
  count_ = 0;
  next_chunk_ = kFirstChunkSize;
}

void TStringList::WriteText(const TTextSink& sink) const {
  for (const TChunk& chunk : chunks_) {
    sink(std::string_view(chunk.block.Data() + chunk.begin,
                          chunk.end - chunk.begin));
  }
}

std::size_t TStringList::AllocatedBytes() const {
  std::size_t bytes = index_.size() * kIndexBlockLines * sizeof(std::uint32_t);
  for (const TChunk& chunk : chunks_) bytes += chunk.block.Capacity();
  for (const TByteBlock& block : spare_) bytes += block.Capacity();
  return bytes;
}

void TMemoryStream::Write(const char* data, std::size_t size) {
  if (position_ > data_.size())
    data_.resize(position_);
  const std::size_t overlap = std::min(size, data_.size() - position_);
  data_.replace(position_, overlap, data, size);
  position_ += size;
}
