#include <errno.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "app/console.h"
#include "core/exception.h"
#include "core/texts.h"

namespace {

constexpr std::size_t kStandardOutputBuffer = 64 * 1024;

[[noreturn]] void RaiseIoError(int error_number) {
  // The format holds one "%d" and nothing from outside, so formatting it is
  // safe.
  char text[64];
  std::snprintf(text, sizeof text, texts::kIoErrorFormat,
                IoErrorCode(error_number));
  throw EInOutError(text);
}

// Sends all of `bytes` to `fd`, retrying partial and interrupted writes.
void WriteAll(int fd, const char* bytes, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, bytes, size);
    if (n < 0) {
      if (errno == EINTR) {
        continue;
      }
      RaiseIoError(errno);
    }
    bytes += n;
    size -= static_cast<std::size_t>(n);
  }
}

class TFdChannel : public TConsoleChannel {
 public:
  TFdChannel(int fd, std::size_t buffer_size, bool deliver_each_statement)
      : fd_(fd), capacity_(buffer_size), deliver_each_(deliver_each_statement) {
    buffer_.reserve(capacity_);
  }

  void Write(std::string_view bytes) override {
    if (buffer_.size() + bytes.size() <= capacity_) {
      buffer_.append(bytes);
      return;
    }
    Flush();
    // A piece at least as large as the buffer gains nothing from copying.
    if (bytes.size() >= capacity_) {
      WriteAll(fd_, bytes.data(), bytes.size());
    } else {
      buffer_.append(bytes);
    }
  }

  void EndStatement() override {
    if (deliver_each_) {
      Flush();
    }
  }

  void Flush() override {
    if (buffer_.empty()) {
      return;
    }
    // Bytes that failed to go out are dropped: a later statement (the
    // report) must not repeat them.
    try {
      WriteAll(fd_, buffer_.data(), buffer_.size());
    } catch (...) {
      buffer_.clear();
      throw;
    }
    buffer_.clear();
  }

 private:
  int fd_;
  std::size_t capacity_;
  bool deliver_each_;
  std::string buffer_;
};

}  // namespace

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

std::unique_ptr<TConsoleChannel> OpenFdChannel(int fd, std::size_t buffer_size,
                                               bool deliver_each_statement) {
  return std::make_unique<TFdChannel>(fd, buffer_size, deliver_each_statement);
}

void RaiseMissingOutput() { RaiseIoError(EBADF); }

std::unique_ptr<TConsoleChannel> OpenStandardOutput() {
  return OpenFdChannel(STDOUT_FILENO, kStandardOutputBuffer,
                       ::isatty(STDOUT_FILENO) == 1);
}

std::unique_ptr<TConsoleChannel> OpenErrorChannel() {
  // Statements are short lines; buffering them only to deliver at once.
  return OpenFdChannel(STDERR_FILENO, 4096, true);
}
