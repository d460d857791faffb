#include <windows.h>

#include <string_view>

#include "app/process.h"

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
