#include <windows.h>

#include <string_view>

#include "app/process.h"

namespace {

bool IsMissing(DWORD which) {
  const HANDLE handle = ::GetStdHandle(which);
  return handle == nullptr || handle == INVALID_HANDLE_VALUE;
}

}  // namespace

// Handles are not handed out lowest number first, so nothing opened later can
// take a missing channel's place: it is only noted.
TMissingStandardChannels ClaimStandardChannels() {
  TMissingStandardChannels missing;
  missing.output = IsMissing(STD_OUTPUT_HANDLE);
  missing.error = IsMissing(STD_ERROR_HANDLE);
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
