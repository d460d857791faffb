#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/byte_block.h"
#include "core/large_memory.h"

// Root of the objects that can be handed around by kind (a capture's
// destination is told apart by its class).
class TObject {
 public:
  virtual ~TObject() = default;
};

// An ordered list of texts that allows duplicates. Its text form is every
// line followed by CR LF, the last included; an empty list gives "".
class TStrings : public TObject {
 public:
  // Receives the text form piece by piece.
  using TTextSink = std::function<void(std::string_view)>;

  virtual int Count() const = 0;
  // The line at `index` (0-based). The view stays valid until Clear().
  virtual std::string_view Get(int index) const = 0;
  virtual void Add(std::string_view line) = 0;
  virtual void Clear() = 0;
  // Hands the text form to `sink` in pieces whose concatenation is the text,
  // so a caller can write it out without building a copy of the whole text.
  virtual void WriteText(const TTextSink& sink) const;

  std::string operator[](int index) const { return std::string(Get(index)); }
  std::string Text() const;
};

// The concrete list. Each line is stored followed by its CR LF, packed into
// large chunks, so the text form is the chunks one after the other and goes
// out in a few large pieces. The line index costs four bytes a line and is
// itself chunked, so neither part is ever copied while the list grows.
// Clear keeps the chunks for the next fill.
class TStringList : public TStrings {
 public:
  // A line at least this long gets a chunk of its own.
  static constexpr std::size_t kOwnChunkLine = 256 << 10;

  TStringList() = default;
  TStringList(const TStringList&) = delete;
  TStringList& operator=(const TStringList&) = delete;

  int Count() const override { return count_; }
  std::string_view Get(int index) const override;
  void Add(std::string_view line) override;
  void Clear() override;
  void WriteText(const TTextSink& sink) const override;

  // Appends the line of `size` bytes at `offset` in `block`, taking the
  // block over instead of copying the line; CR LF must follow the line
  // there. Bytes of the block outside the line and its CR LF are ignored.
  void AddOwnedLine(TByteBlock block, std::size_t offset, std::size_t size);

  // Bytes held for lines and index, for memory measurements.
  std::size_t AllocatedBytes() const;

 private:
  struct TChunk {
    TByteBlock block;
    std::size_t begin = 0;  // where its text starts in the block
    std::size_t end = 0;    // where its text ends
    int first_line = 0;
    int lines = 0;
  };
  static constexpr std::size_t kFirstChunkSize = 4 << 10;
  static constexpr std::size_t kChunkSize = kLargePageSize;
  static constexpr int kIndexBlockLines = 16 << 10;

  // The chunk whose free space takes `size` more bytes, a new one if needed.
  TChunk& ChunkFor(std::size_t size);
  // The smallest spare block of at least `size` bytes, or a new one.
  TByteBlock NewBlock(std::size_t size);
  TChunk& StartChunk(TByteBlock block, std::size_t begin);
  const TChunk& ChunkOf(int index) const;
  // Where line `index` ends in its chunk, CR LF included, counted from the
  // chunk's text start.
  std::uint32_t LineEnd(int index) const;
  void IndexLine(TChunk& chunk);

  std::vector<TChunk> chunks_;
  // Blocks emptied by the last Clear, for this fill to reuse.
  std::vector<TByteBlock> spare_;
  std::size_t next_chunk_ = kFirstChunkSize;
  std::vector<std::unique_ptr<std::uint32_t[]>> index_;
  int count_ = 0;
};

// A byte stream that is written at its position.
class TStream : public TObject {
 public:
  virtual void Write(const char* data, std::size_t size) = 0;
};

// A stream in memory: writes go to `Position`, overwriting or extending.
class TMemoryStream : public TStream {
 public:
  void Write(const char* data, std::size_t size) override;
  const std::string& Data() const { return data_; }
  std::size_t Position() const { return position_; }
  void SetPosition(std::size_t position) { position_ = position; }

 private:
  std::string data_;
  std::size_t position_ = 0;
};
