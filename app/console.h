#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "app/console_device.h"

// A text channel of the console. A write statement is one or more Write calls
// closed by EndStatement; the channel decides whether a statement is
// delivered at once or kept in its buffer until Flush or a full buffer.
// Every failed delivery raises EInOutError with the run-time's message.
class TConsoleChannel {
 public:
  virtual ~TConsoleChannel() = default;
  // Places bytes in the buffer (large pieces may go out at once).
  virtual void Write(std::string_view bytes) = 0;
  // Ends a write statement; delivers the buffer when the channel is
  // interactive or unbuffered.
  virtual void EndStatement() = 0;
  // Delivers everything buffered now.
  virtual void Flush() = 0;
  // Delivers what is buffered, then the first `size` bytes of the open file
  // with the system handle `file`, copied by the system itself; returns how
  // many of the file's bytes went, fewer at the first failure (left for a
  // Write of the rest to meet and raise), 0 where the system cannot.
  virtual std::uint64_t SendFile(std::intptr_t /*file*/, std::uint64_t /*size*/) {
    return 0;
  }
};

// One write statement: `text` then CR LF.
void WriteLine(TConsoleChannel& channel, std::string_view text);

// Standard output: a large buffer, delivered at the end of every statement
// only when standard output is a terminal.
std::unique_ptr<TConsoleChannel> OpenStandardOutput();
// The error channel on standard error: every statement delivered at once.
std::unique_ptr<TConsoleChannel> OpenErrorChannel();

// The failed write of a standard output the process was started without:
// raises EInOutError as a write to a missing handle would.
[[noreturn]] void RaiseMissingOutput();

// A channel on an open device (not closed by the channel).
// `buffer_size` 0 means every write goes out directly.
std::unique_ptr<TConsoleChannel> OpenDeviceChannel(TConsoleHandle handle,
                                                   std::size_t buffer_size,
                                                   bool deliver_each_statement);
