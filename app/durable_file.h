#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The system calls behind the UIDL file: reading a whole file, appending
// made durable, replacing a file in one step, and an exclusive lock that
// other processes see. None raises; each tells failure by its result.

// An open file of the system (a descriptor or a handle), closed with the
// object. Closing a lock file releases its lock.
class TSystemFile {
 public:
  TSystemFile() = default;
  explicit TSystemFile(std::intptr_t id) : id_(id) {}
  ~TSystemFile();
  TSystemFile(TSystemFile&& other) noexcept : id_(other.id_) {
    other.id_ = kNone;
  }
  TSystemFile& operator=(TSystemFile&& other) noexcept;

  bool IsOpen() const { return id_ != kNone; }
  std::intptr_t Id() const { return id_; }
  void Close();

 private:
  static constexpr std::intptr_t kNone = -1;
  std::intptr_t id_ = kNone;
};

enum class TReadResult { kRead, kMissing, kFailed };

// Reads all of `path` into `bytes`. kMissing when no such file exists.
TReadResult ReadWholeFile(const std::string& path, std::string& bytes);

// Opens an existing file for appending; not open on failure.
TSystemFile OpenForAppend(const std::string& path);

// Writes `bytes` at the end of `file` and waits until the system has them
// on the disk (fdatasync / FlushFileBuffers). False when any of it failed.
bool AppendDurably(const TSystemFile& file, std::string_view bytes);

// Puts a file holding exactly `bytes` at `path` in one step: `temporary` is
// written, flushed to the disk and renamed over `path` (write-through), so a
// reader finds the old file or the new one, never a part. On failure the
// temporary file is removed and `path` is untouched.
bool ReplaceDurably(const std::string& path, const std::string& temporary,
                    std::string_view bytes);

// Opens `path` for locking, creating it empty when missing.
TSystemFile OpenLockFile(const std::string& path);

enum class TLockResult { kLocked, kBusy, kFailed };

// Tries once to take the exclusive lock on `file` for this process; it holds
// until the file is closed or the process ends, however it ends.
TLockResult TryLockFile(const TSystemFile& file);

// Sleeps for `milliseconds`.
void PauseMilliseconds(std::uint32_t milliseconds);
