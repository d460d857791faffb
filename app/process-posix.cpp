#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>

#include "app/process.h"

namespace {

std::string BaseName(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  return std::string(slash == std::string_view::npos ? path
                                                     : path.substr(slash + 1));
}

bool IsOpen(int fd) { return ::fcntl(fd, F_GETFD) != -1 || errno != EBADF; }

// Puts the null device on `fd`; false when that cannot be done.
bool OpenNullOn(int fd, int flags) {
  const int opened = ::open("/dev/null", flags);
  if (opened < 0) {
    return false;
  }
  if (opened == fd) {
    return true;
  }
  const bool moved = ::dup2(opened, fd) == fd;
  ::close(opened);
  return moved;
}

// True when `fd` was closed; one that stays closed is not safe to run with.
bool Claim(int fd, int flags, bool& unsafe) {
  if (IsOpen(fd)) {
    return false;
  }
  if (!OpenNullOn(fd, flags)) {
    unsafe = true;
  }
  return true;
}

}  // namespace

TMissingStandardChannels ClaimStandardChannels() {
  // In descriptor order, so each open lands on the lowest closed number.
  bool unsafe = false;
  Claim(STDIN_FILENO, O_RDONLY, unsafe);
  TMissingStandardChannels missing;
  missing.output = Claim(STDOUT_FILENO, O_WRONLY, unsafe);
  missing.error = Claim(STDERR_FILENO, O_WRONLY, unsafe);
  // A number left free could still go to the socket: the run must not start,
  // and a missing standard output is the one failure that stops it at once.
  if (unsafe) {
    missing.output = true;
  }
  return missing;
}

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
