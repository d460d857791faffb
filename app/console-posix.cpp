/*
 * Implements the console device functions on POSIX, where a console handle is a file descriptor.
 * Write errors are reported as the report's codes rather than raw errno values where a mapping
 * exists.
 */
#include <errno.h>
#include <sys/sendfile.h>
#include <unistd.h>

#include <algorithm>

#include "app/console_device.h"

namespace {

int Fd(TConsoleHandle handle) { return static_cast<int>(handle); }

// errno values mapped to the codes the report has always shown.
int IoErrorCode(int error_number) {
  switch (error_number) {
    case EPIPE:
      return 232;  // the pipe is being closed
    case ENOSPC:
      return 112;  // the disk is full
    default:
      return error_number;
  }
}

}  // namespace

TConsoleHandle StandardOutputHandle() { return STDOUT_FILENO; }

TConsoleHandle ErrorChannelHandle() { return STDERR_FILENO; }

// EBADF has no mapping, so its errno value is returned unchanged.
int MissingDeviceErrorCode() { return IoErrorCode(EBADF); }

bool IsCharacterDevice(TConsoleHandle handle) {
  return ::isatty(Fd(handle)) == 1;
}

std::uint64_t SendFileToDevice(TConsoleHandle handle, std::intptr_t file,
                               std::uint64_t size) {
  // One call moves at most about 2 GiB.
  constexpr std::uint64_t kMostAtOnce = 1u << 30;
  off_t offset = 0;
  // sendfile advances `offset` itself and leaves the file's own position alone, so `offset` counts
  // the bytes sent so far.
  while (static_cast<std::uint64_t>(offset) < size) {
    const std::uint64_t left = size - static_cast<std::uint64_t>(offset);
    const ssize_t n = ::sendfile(Fd(handle), static_cast<int>(file), &offset,
                                 std::min(left, kMostAtOnce));
    if (n < 0 && errno == EINTR)
      continue;
    // A return of 0, from a file shorter than `size`, or a failed call stops the copy; the caller
    // writes the rest and meets the error there.
    if (n <= 0)
      break;
  }
  return static_cast<std::uint64_t>(offset);
}

int WriteToDevice(TConsoleHandle handle, const char* bytes, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(Fd(handle), bytes, size);
    if (n < 0) {
      if (errno == EINTR) {
        continue;
      }
      return IoErrorCode(errno);
    }
    // A partial write moves past what went out, and the loop sends the remainder.
    bytes += n;
    size -= static_cast<std::size_t>(n);
  }
  return 0;
}
