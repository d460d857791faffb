#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

#include "core/byte_block.h"
#include "core/exception.h"
#include "core/strings.h"

// A spool file could not be made, written or read back.
VELDIN_EXCEPTION(ESpoolError, Exception);

// Where a spool keeps what outgrows its memory: a file no other program can
// open by name, gone once it is released (or the process ends).
class TSpoolFile {
 public:
  virtual ~TSpoolFile() = default;
  // Appends all of the bytes; ESpoolError when they cannot be written.
  virtual void Write(const char* data, std::size_t size) = 0;
  // Makes the next Read start at byte `offset`.
  virtual void Seek(std::uint64_t offset) = 0;
  // Up to `size` bytes from the read position, 0 at the end; ESpoolError
  // when the file cannot be read.
  virtual std::size_t Read(char* into, std::size_t size) = 0;
  // The system's handle of the file (a descriptor), for a copy the system
  // makes by itself; -1 when there is none.
  virtual std::intptr_t SystemHandle() const { return -1; }
};

// Copies the first `size` bytes of the file with the system handle `file`
// to where the text goes, without passing them through this process, and
// returns how many went: fewer at the first failure, and 0 where the
// system cannot. The ordinary copy does the rest, so a failure is met, and
// told, there.
using TFileSender =
    std::function<std::uint64_t(std::intptr_t file, std::uint64_t size)>;

// Makes a new spool file; ESpoolError when none can be made.
using TSpoolFileOpener = std::function<std::unique_ptr<TSpoolFile>()>;

// A stream that keeps a text in memory while it is small and moves it to a
// spool file once it outgrows `memory` bytes, so a text of any size needs no
// more than that much memory. Writes append; the position is always the end.
class TSpool : public TStream {
 public:
  static constexpr std::size_t kMemory = 4 << 20;
  // A text past this many bytes moves the memory to large pages: a few
  // faults fill it instead of one per small page, and texts of normal size
  // never take a large page's worth of memory.
  static constexpr std::size_t kLargeAt = 256 << 10;

  explicit TSpool(TSpoolFileOpener open, std::size_t memory = kMemory);

  // ESpoolError when the text outgrows the memory and the spool file cannot
  // be made or written.
  void Write(const char* data, std::size_t size) override;
  // Hands the text to `sink` in order, in pieces of at most the memory's
  // size; ESpoolError when the spool file cannot be read back whole. A text
  // in a spool file is offered to `send` first, and only what it did not
  // copy goes to `sink`.
  void CopyTo(const TStrings::TTextSink& sink, const TFileSender& send = {});
  // Empties the spool; a spool file is released, so its space is free again.
  void Clear();

  std::size_t Size() const { return size_; }
  bool Spilled() const { return file_ != nullptr; }

 private:
  void MoveToLargePages();
  // Moves what memory holds to the spool file, made first if needed.
  void SpillMemory();

  TSpoolFileOpener open_;
  std::size_t limit_;
  TByteBlock memory_;
  std::size_t used_ = 0;  // bytes of memory_ not yet in the file
  std::size_t size_ = 0;  // bytes written since the last Clear
  std::unique_ptr<TSpoolFile> file_;
};
