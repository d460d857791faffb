/*
 * Checks how a console channel opened on a raw descriptor holds and delivers bytes: a buffered
 * channel writes when flushed or when the next write would not fit, an interactive one when a
 * statement ends. Tests write through the channel and read what arrived from a pipe, an unlinked
 * scratch file or /dev/full. Delivery failures surface as EInOutError with a code in parentheses.
 * SendFile has the system copy a file after whatever the channel already holds, and reports how
 * much went.
 */
#include "app/console.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <string>

#include "core/exception.h"

namespace {

TConsoleHandle Handle(int fd) { return static_cast<TConsoleHandle>(fd); }

// A pipe whose read end the test drains.
class Pipe {
 public:
  // The read end is non-blocking, so Drain stops with what has arrived instead of waiting on an
  // empty pipe.
  Pipe() {
    int fds[2];
    EXPECT_EQ(::pipe(fds), 0);
    read_fd = fds[0];
    write_fd = fds[1];
    ::fcntl(read_fd, F_SETFL, O_NONBLOCK);
  }
  ~Pipe() {
    CloseRead();
    ::close(write_fd);
  }
  // Closing the read end makes later writes fail; resetting to -1 keeps the destructor from
  // closing it again.
  void CloseRead() {
    if (read_fd >= 0) {
      ::close(read_fd);
      read_fd = -1;
    }
  }
  std::string Drain() {
    std::string out;
    char block[4096];
    ssize_t n;
    while ((n = ::read(read_fd, block, sizeof block)) > 0) {
      out.append(block, static_cast<std::size_t>(n));
    }
    return out;
  }
  int read_fd = -1;
  int write_fd = -1;
};

TEST(ConsoleTest, BufferedChannelDeliversOnFlushOrFullBuffer) {
  Pipe pipe;
  // Trace with 16 bytes: "abc\r\n" (5 bytes) plus ten digits is 15 and fits. Ten more would make
  // 25, so the 15 go out first. The 40 bytes exceed the buffer, so the ten still waiting go out
  // ahead of them.
  auto channel = OpenDeviceChannel(Handle(pipe.write_fd), 16, false);
  WriteLine(*channel, "abc");
  EXPECT_EQ(pipe.Drain(), "") << "a statement alone stays buffered";
  channel->Write("0123456789");
  channel->Write("0123456789");  // does not fit: the buffer goes first
  EXPECT_EQ(pipe.Drain(), "abc\r\n0123456789");
  channel->Write(std::string(40, 'x'));  // larger than the buffer
  EXPECT_EQ(pipe.Drain(), "0123456789" + std::string(40, 'x'));
  channel->Write("tail");
  channel->Flush();
  EXPECT_EQ(pipe.Drain(), "tail");
  channel->Flush();
  EXPECT_EQ(pipe.Drain(), "");
}

TEST(ConsoleTest, InteractiveChannelDeliversEachStatement) {
  Pipe pipe;
  auto channel = OpenDeviceChannel(Handle(pipe.write_fd), 4096, true);
  channel->Write("Mail No. ");
  channel->Write("1");
  EXPECT_EQ(pipe.Drain(), "");
  channel->EndStatement();
  EXPECT_EQ(pipe.Drain(), "Mail No. 1");
  WriteLine(*channel, "x");
  EXPECT_EQ(pipe.Drain(), "x\r\n");
}

// Turns an EInOutError into its message so each outcome compares as a plain string.
std::string MessageOf(TConsoleChannel& channel, std::string_view bytes,
                      bool flush) {
  try {
    channel.Write(bytes);
    channel.EndStatement();
    if (flush) {
      channel.Flush();
    }
  } catch (const EInOutError& e) {
    return e.Message();
  }
  return "<no error>";
}

TEST(ConsoleTest, FailedDeliveryRaisesIoError) {
  ::signal(SIGPIPE, SIG_IGN);
  // SIGPIPE is ignored above so a write to a closed pipe returns an error rather than ending the
  // process.
  const std::string io_error = "I/O \x83G\x83\x89\x81[ ";
  {
    Pipe pipe;
    pipe.CloseRead();
    auto channel = OpenDeviceChannel(Handle(pipe.write_fd), 4096, false);
    EXPECT_EQ(MessageOf(*channel, "data", false), "<no error>")
        << "buffered bytes are not yet written";
    // The flush is what meets the closed pipe; the bytes that failed are then discarded.
    EXPECT_EQ(MessageOf(*channel, "", true), io_error + "(232)");
    // What failed is dropped, not sent again with the next statement.
    EXPECT_EQ(MessageOf(*channel, "", true), "<no error>");
  }
  {
    Pipe pipe;
    pipe.CloseRead();
    auto channel = OpenDeviceChannel(Handle(pipe.write_fd), 4096, true);
    EXPECT_EQ(MessageOf(*channel, "line", false), io_error + "(232)");
  }
  {
    const int full = ::open("/dev/full", O_WRONLY);
    ASSERT_GE(full, 0);
    auto channel = OpenDeviceChannel(Handle(full), 8, false);
    // Ten bytes exceed the eight-byte buffer, so they are written at once and that write fails.
    EXPECT_EQ(MessageOf(*channel, "0123456789", false), io_error + "(112)");
    ::close(full);
  }
  {
    // With a zero-byte buffer the one byte goes straight to the invalid descriptor.
    auto channel = OpenDeviceChannel(Handle(-1), 0, false);
    EXPECT_EQ(MessageOf(*channel, "x", false),
              io_error + "(" + std::to_string(EBADF) + ")");
  }
}

// A file made and removed at once, holding `bytes`.
int UnnamedFile(const std::string& bytes) {
  // mkstemp fills in the Xs in place, hence a writable array; after unlink the file lives only as
  // long as its descriptor.
  char name[] = "/tmp/veldin-console-XXXXXX";
  const int fd = ::mkstemp(name);
  EXPECT_GE(fd, 0);
  ::unlink(name);
  EXPECT_EQ(::write(fd, bytes.data(), bytes.size()),
            static_cast<ssize_t>(bytes.size()));
  return fd;
}

// A file the system copies goes out after what the channel buffered, and
// its own position stays; where the copy stops, the channel says how much
// went and leaves the rest, and its error, to a write.
TEST(ConsoleTest, SentFileFollowsTheBufferAndTellsWhatWent) {
  ::signal(SIGPIPE, SIG_IGN);
  std::string body;
  for (int i = 0; body.size() < 200000; ++i) body += std::to_string(i) + "\r\n";
  const int file = UnnamedFile(body);
  // An offset of 5 lets the test show that SendFile copies from the file's start and leaves the
  // offset as it was.
  ASSERT_EQ(::lseek(file, 5, SEEK_SET), 5);
  {
    const int out = UnnamedFile("");
    auto channel = OpenDeviceChannel(Handle(out), 4096, false);
    channel->Write("head:");
    EXPECT_EQ(channel->SendFile(file, body.size()), body.size());
    channel->Write(":tail");
    channel->Flush();
    std::string written(5 + body.size() + 5, '\0');
    // Asking for one byte more than expected proves that nothing follows ":tail".
    EXPECT_EQ(::pread(out, written.data(), written.size() + 1, 0),
              static_cast<ssize_t>(written.size()));
    EXPECT_EQ(written, "head:" + body + ":tail");
    EXPECT_EQ(::lseek(file, 0, SEEK_CUR), 5);
    ::close(out);
  }
  {
    Pipe pipe;
    auto channel = OpenDeviceChannel(Handle(pipe.write_fd), 4096, false);
    EXPECT_EQ(channel->SendFile(file, 1000), 1000u);
    EXPECT_EQ(pipe.Drain(), body.substr(0, 1000));
  }
  {
    Pipe pipe;
    pipe.CloseRead();
    auto channel = OpenDeviceChannel(Handle(pipe.write_fd), 4096, false);
    // A closed pipe or a full device gives 0 octets sent and no exception.
    EXPECT_EQ(channel->SendFile(file, body.size()), 0u);
  }
  {
    const int full = ::open("/dev/full", O_WRONLY);
    ASSERT_GE(full, 0);
    auto channel = OpenDeviceChannel(Handle(full), 4096, false);
    EXPECT_EQ(channel->SendFile(file, body.size()), 0u);
    ::close(full);
  }
  ::close(file);
}

}  // namespace
