/*
 * Implements the durable file functions on Windows, holding handles as integers in TSystemFile.
 * Appends and the temporary file are flushed with FlushFileBuffers, and replacement moves the
 * temporary over the target with write-through. The lock is a byte-range lock over the whole file,
 * held until its handle is closed.
 */
#include <windows.h>

#include "app/durable_file.h"

namespace {

HANDLE Handle(const TSystemFile& file) {
  return reinterpret_cast<HANDLE>(file.Id());
}

// INVALID_HANDLE_VALUE is -1 as an integer, the same as TSystemFile's not-open id, so a failed
// CreateFileA yields a file that is not open.
TSystemFile Own(HANDLE handle) {
  return TSystemFile(reinterpret_cast<std::intptr_t>(handle));
}

// Every name stays open to the others: a reader, the appender and the
// final rename work on the file while it is open elsewhere.
constexpr DWORD kShareAll =
    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

bool WriteAll(HANDLE handle, std::string_view bytes) {
  while (!bytes.empty()) {
    // Writes go out in pieces of at most 1 GiB, so a size beyond a DWORD still fits each call.
    const DWORD chunk = bytes.size() > 0x40000000u
                            ? 0x40000000u
                            : static_cast<DWORD>(bytes.size());
    DWORD written = 0;
    // A call that writes 0 bytes fails, so the loop cannot spin.
    if (!WriteFile(handle, bytes.data(), chunk, &written, nullptr) ||
        written == 0) {
      return false;
    }
    bytes.remove_prefix(written);
  }
  return true;
}

}  // namespace

void TSystemFile::Close() {
  if (IsOpen()) {
    CloseHandle(reinterpret_cast<HANDLE>(id_));
    id_ = kNone;
  }
}

TReadResult ReadWholeFile(const std::string& path, std::string& bytes) {
  bytes.clear();
  const HANDLE handle =
      CreateFileA(path.c_str(), GENERIC_READ, kShareAll, nullptr,
                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    // A missing directory on the path counts as a missing file too.
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND
               ? TReadResult::kMissing
               : TReadResult::kFailed;
  }
  char buffer[16384];
  for (;;) {
    DWORD got = 0;
    if (!ReadFile(handle, buffer, sizeof buffer, &got, nullptr)) {
      CloseHandle(handle);
      return TReadResult::kFailed;
    }
    // A successful read of 0 bytes is the end of the file.
    if (got == 0) {
      CloseHandle(handle);
      return TReadResult::kRead;
    }
    bytes.append(buffer, got);
  }
}

TSystemFile OpenForAppend(const std::string& path) {
  // With only FILE_APPEND_DATA, every write lands at the end. OPEN_EXISTING leaves a missing file
  // not open.
  return Own(CreateFileA(path.c_str(), FILE_APPEND_DATA, kShareAll, nullptr,
                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
}

bool AppendDurably(const TSystemFile& file, std::string_view bytes) {
  return file.IsOpen() && WriteAll(Handle(file), bytes) &&
         FlushFileBuffers(Handle(file));
}

bool ReplaceDurably(const std::string& path, const std::string& temporary,
                    std::string_view bytes) {
  // With share mode 0, nobody else can open the temporary while it is written. CREATE_ALWAYS
  // empties one left from an earlier run.
  const HANDLE handle =
      CreateFileA(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                  FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    return false;
  }
  const bool written = WriteAll(handle, bytes) && FlushFileBuffers(handle);
  const bool closed = CloseHandle(handle) != 0;
  // MOVEFILE_WRITE_THROUGH returns only once the move is on the disk, so no separate flush of the
  // directory follows.
  if (!written || !closed ||
      !MoveFileExA(temporary.c_str(), path.c_str(),
                   MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    DeleteFileA(temporary.c_str());
    return false;
  }
  return true;
}

TSystemFile OpenLockFile(const std::string& path) {
  // OPEN_ALWAYS creates the lock file when it is missing.
  return Own(CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE,
                         kShareAll, nullptr, OPEN_ALWAYS,
                         FILE_ATTRIBUTE_NORMAL, nullptr));
}

TLockResult TryLockFile(const TSystemFile& file) {
  if (!file.IsOpen()) {
    return TLockResult::kFailed;
  }
  // The zero offset and the MAXDWORD:MAXDWORD length cover every byte range, whatever the file's
  // size.
  OVERLAPPED from_start{};
  if (LockFileEx(Handle(file),
                 LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0,
                 MAXDWORD, MAXDWORD, &from_start)) {
    return TLockResult::kLocked;
  }
  // ERROR_LOCK_VIOLATION means another handle holds the lock.
  return GetLastError() == ERROR_LOCK_VIOLATION ? TLockResult::kBusy
                                                : TLockResult::kFailed;
}

void PauseMilliseconds(std::uint32_t milliseconds) { Sleep(milliseconds); }
