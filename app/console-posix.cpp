#include <errno.h>
#include <unistd.h>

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

int MissingDeviceErrorCode() { return IoErrorCode(EBADF); }

bool IsCharacterDevice(TConsoleHandle handle) {
  return ::isatty(Fd(handle)) == 1;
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
    bytes += n;
    size -= static_cast<std::size_t>(n);
  }
  return 0;
}
