#include <cstdio>
#include <string>

#include "app/console.h"
#include "core/exception.h"
#include "core/texts.h"

namespace {

constexpr std::size_t kStandardOutputBuffer = 64 * 1024;
// Error statements are short lines, buffered only to go out whole.
constexpr std::size_t kErrorChannelBuffer = 4096;

[[noreturn]] void RaiseIoError(int code) {
  // The format holds one "%d" and nothing from outside, so formatting it is
  // safe.
  char text[64];
  std::snprintf(text, sizeof text, texts::kIoErrorFormat, code);
  throw EInOutError(text);
}

// Sends all of `bytes`; a failure raises the run-time's I/O error.
void Deliver(TConsoleHandle handle, const char* bytes, std::size_t size) {
  const int code = WriteToDevice(handle, bytes, size);
  if (code != 0) {
    RaiseIoError(code);
  }
}

class TDeviceChannel : public TConsoleChannel {
 public:
  TDeviceChannel(TConsoleHandle handle, std::size_t buffer_size,
                 bool deliver_each_statement)
      : handle_(handle),
        capacity_(buffer_size),
        deliver_each_(deliver_each_statement) {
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
      Deliver(handle_, bytes.data(), bytes.size());
    } else {
      buffer_.append(bytes);
    }
  }

  void EndStatement() override {
    if (deliver_each_) {
      Flush();
    }
  }

  std::uint64_t SendFile(std::intptr_t file, std::uint64_t size) override {
    Flush();
    return SendFileToDevice(handle_, file, size);
  }

  void Flush() override {
    if (buffer_.empty()) {
      return;
    }
    // Bytes that failed to go out are dropped: a later statement (the
    // report) must not repeat them.
    try {
      Deliver(handle_, buffer_.data(), buffer_.size());
    } catch (...) {
      buffer_.clear();
      throw;
    }
    buffer_.clear();
  }

 private:
  TConsoleHandle handle_;
  std::size_t capacity_;
  bool deliver_each_;
  std::string buffer_;
};

}  // namespace

std::unique_ptr<TConsoleChannel> OpenDeviceChannel(
    TConsoleHandle handle, std::size_t buffer_size,
    bool deliver_each_statement) {
  return std::make_unique<TDeviceChannel>(handle, buffer_size,
                                          deliver_each_statement);
}

void RaiseMissingOutput() { RaiseIoError(MissingDeviceErrorCode()); }

std::unique_ptr<TConsoleChannel> OpenStandardOutput() {
  const TConsoleHandle handle = StandardOutputHandle();
  return OpenDeviceChannel(handle, kStandardOutputBuffer,
                           IsCharacterDevice(handle));
}

std::unique_ptr<TConsoleChannel> OpenErrorChannel() {
  return OpenDeviceChannel(ErrorChannelHandle(), kErrorChannelBuffer, true);
}
