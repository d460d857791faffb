#include <limits.h>
#include <signal.h>
#include <unistd.h>

#include <string_view>

#include "app/process.h"

namespace {

std::string BaseName(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  return std::string(slash == std::string_view::npos ? path
                                                     : path.substr(slash + 1));
}

}  // namespace

void ExitProcessNow(int code) { ::_exit(code); }

void IgnoreBrokenPipe() { ::signal(SIGPIPE, SIG_IGN); }

std::string ModuleFileName(const char* argv0) {
  char path[PATH_MAX];
  const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
  if (n > 0) {
    return BaseName(std::string_view(path, static_cast<std::size_t>(n)));
  }
  return BaseName(argv0 != nullptr ? argv0 : "");
}
