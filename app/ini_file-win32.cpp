/*
 * Opens a settings file on Windows only when the name exists and is not a directory. Keys are read
 * by the file's full path through the system's profile reader, which applies the fallback itself.
 */
#include <windows.h>

#include "app/ini_file.h"

namespace {

// Text keys from the system's profile reader, by the file's full path.
class TProfileReader : public TIniReader {
 public:
  explicit TProfileReader(std::string path) : path_(std::move(path)) {}

  std::string ReadString(std::string_view section, std::string_view key,
                         std::string_view fallback) const override {
    char value[2048];
    // The result is the number of characters copied without the terminator. A longer value comes
    // back cut to fit the buffer.
    const DWORD length = ::GetPrivateProfileStringA(
        std::string(section).c_str(), std::string(key).c_str(),
        std::string(fallback).c_str(), value, sizeof value, path_.c_str());
    return std::string(value, length);
  }

 private:
  std::string path_;
};

bool IsFileOrOther(const std::string& name) {
  const DWORD attributes = ::GetFileAttributesA(name.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES &&
         (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

// The name made absolute against the current directory.
std::string ExpandFileName(const std::string& name) {
  // With a zero buffer, the call returns the size needed including the terminator. The second call
  // returns the length without it, so a result of at least `needed` means the path no longer fits.
  const DWORD needed = ::GetFullPathNameA(name.c_str(), 0, nullptr, nullptr);
  if (needed == 0)
    return name;
  std::string path(needed, '\0');
  const DWORD length =
      ::GetFullPathNameA(name.c_str(), needed, path.data(), nullptr);
  if (length == 0 || length >= needed)
    return name;
  path.resize(length);
  return path;
}

}  // namespace

std::unique_ptr<TIniReader> TIniFileSource::Open(const std::string& name) {
  if (!IsFileOrOther(name))
    return nullptr;
  // The full path matters because the profile reader looks for a bare name in the Windows
  // directory, not the current one.
  return std::make_unique<TProfileReader>(ExpandFileName(name));
}
