/*
 * Implements the spool file on Windows. OpenTempFile has the system create a uniquely named file
 * in a folder, reopens it exclusively with delete-on-close, and gives the handle to a
 * TWin32TempFile, which closes it on destruction. Write, Seek and Read call the Win32 file
 * functions, and each failure raises ESpoolError with GetLastError's code.
 */
#include <windows.h>

#include <string>

#include "core/temp_file.h"

namespace {

[[noreturn]] void RaiseSpoolError(const char* what) {
  throw ESpoolError(std::string(what) + ": system error " +
                    std::to_string(::GetLastError()));
}

// Each call moves at most this much, as the calls take 32-bit counts.
constexpr std::size_t kMaxTransfer = 1u << 30;

class TWin32TempFile : public TSpoolFile {
 public:
  explicit TWin32TempFile(HANDLE handle) : handle_(handle) {}
  ~TWin32TempFile() override { ::CloseHandle(handle_); }
  TWin32TempFile(const TWin32TempFile&) = delete;
  TWin32TempFile& operator=(const TWin32TempFile&) = delete;

  void Write(const char* data, std::size_t size) override {
    while (size > 0) {
      // Caps each request at kMaxTransfer so the count fits a DWORD. For example, 3 GiB goes out
      // as three calls of 1 GiB.
      const DWORD ask = static_cast<DWORD>(size < kMaxTransfer ? size : kMaxTransfer);
      DWORD written = 0;
      if (!::WriteFile(handle_, data, ask, &written, nullptr))
        RaiseSpoolError("spool write");
      data += written;
      size -= written;
    }
  }

  void Seek(std::uint64_t offset) override {
    LARGE_INTEGER at{};
    at.QuadPart = static_cast<LONGLONG>(offset);
    if (!::SetFilePointerEx(handle_, at, nullptr, FILE_BEGIN))
      RaiseSpoolError("spool seek");
  }

  std::size_t Read(char* into, std::size_t size) override {
    const DWORD ask = static_cast<DWORD>(size < kMaxTransfer ? size : kMaxTransfer);
    DWORD got = 0;
    if (!::ReadFile(handle_, into, ask, &got, nullptr))
      RaiseSpoolError("spool read");
    // Gives at most kMaxTransfer bytes a call and 0 at end of file, so a caller that wants more
    // must loop.
    return got;
  }

 private:
  HANDLE handle_;
};

}  // namespace

std::string TempFolder() {
  char folder[MAX_PATH + 1];
  const DWORD n = ::GetTempPathA(sizeof folder, folder);
  // A result of 0 (failure) or one above MAX_PATH (buffer too small) gives an empty string, which
  // OpenTempFile rejects.
  return n == 0 || n > MAX_PATH ? std::string() : std::string(folder, n);
}

std::unique_ptr<TSpoolFile> OpenTempFile(const std::string& folder) {
  // The name is made unique by the system; the file is then opened again
  // so that it goes when its handle is closed, and nobody shares it.
  char name[MAX_PATH + 1];
  if (folder.empty() || ::GetTempFileNameA(folder.c_str(), "vld", 0, name) == 0)
    RaiseSpoolError("spool file");
  const HANDLE handle = ::CreateFileA(
      name, GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
      FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    // The error is saved and restored around DeleteFileA so that the message reports CreateFileA's
    // code. The name is deleted because GetTempFileNameA has already created the file.
    const DWORD error = ::GetLastError();
    ::DeleteFileA(name);
    ::SetLastError(error);
    RaiseSpoolError("spool file");
  }
  return std::make_unique<TWin32TempFile>(handle);
}
