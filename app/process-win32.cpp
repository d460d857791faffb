#include <windows.h>

#include <string_view>

#include "app/process.h"

namespace {

// A handle the process lacks: none at all, or one that refuses even an empty
// write (what a closed descriptor becomes under Wine). A pipe or disk that
// fails later is not missing; its write fails in its turn.
bool IsMissing(HANDLE handle) {
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE)
    return true;
  DWORD written = 0;
  if (::WriteFile(handle, "", 0, &written, nullptr))
    return false;
  const DWORD error = ::GetLastError();
  return error == ERROR_INVALID_HANDLE || error == ERROR_ACCESS_DENIED;
}

// True when the channel was missing; it then writes to the null device, so
// its lines are lost instead of failing the run.
bool Claim(DWORD which) {
  if (!IsMissing(::GetStdHandle(which)))
    return false;
  const HANDLE null_device =
      ::CreateFileA("NUL", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ::SetStdHandle(which, null_device);
  return true;
}

}  // namespace

TMissingStandardChannels ClaimStandardChannels() {
  TMissingStandardChannels missing;
  missing.output = Claim(STD_OUTPUT_HANDLE);
  missing.error = Claim(STD_ERROR_HANDLE);
  return missing;
}

void ExitProcessNow(int code) { ::ExitProcess(static_cast<UINT>(code)); }

// A write to a closed pipe fails with an error number; no signal comes.
void IgnoreBrokenPipe() {}

std::string ModuleFileName(const char*) {
  std::string path(MAX_PATH, '\0');
  DWORD length;
  // A result that fills the buffer may have been cut short.
  while ((length = ::GetModuleFileNameA(nullptr, path.data(),
                                        static_cast<DWORD>(path.size()))) ==
         path.size()) {
    path.resize(path.size() * 2);
  }
  path.resize(length);
  const std::size_t separator = path.find_last_of("\\/:");
  return separator == std::string::npos ? path : path.substr(separator + 1);
}
