// Reply reading and multi-line capture over a real local socket pair: the
// peer end writes the input and closes, and the connection must read
// exactly what a plain line splitter says the stream holds.
//
// Input: one control byte (bit 0 reduce dots; bit 1 delimiter "." instead
// of the empty text; bits 2-3 destination: list, stream, none, unsupported;
// bit 4 read a reply first; bit 5 accept only "+OK"; bit 6 repeat the wire
// past one receive block; bit 7 the next byte sets the write chunk size),
// then the bytes the peer sends.
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "fuzz/check.h"
#include "fuzz/reference_convert.h"
#include "fuzz/reference_lines.h"
#include "net/antifreeze.h"
#include "net/exceptions.h"
#include "net/tcp_connection.h"
#include "pop3/reply_error.h"

namespace {

enum class Destination { kList, kStream, kNone, kUnsupported };

struct Plan {
  bool reduce_dots = false;
  std::string delimiter;
  Destination destination = Destination::kList;
  bool reply_first = false;
  bool only_ok = false;
  std::size_t chunk = 0;  // bytes per send; 0: all at once
  std::string wire;
};

Plan ReadPlan(const std::uint8_t* data, std::size_t size) {
  Plan plan;
  const std::uint8_t control = data[0];
  plan.reduce_dots = (control & 0x01) != 0;
  plan.delimiter = (control & 0x02) != 0 ? "." : "";
  plan.destination = static_cast<Destination>((control >> 2) & 0x03);
  plan.reply_first = (control & 0x10) != 0;
  plan.only_ok = (control & 0x20) != 0;
  std::size_t offset = 1;
  if ((control & 0x80) != 0 && size >= 2) {
    plan.chunk = 1 + std::size_t{data[1]} * 61;
    offset = 2;
  }
  plan.wire.assign(reinterpret_cast<const char*>(data) + offset, size - offset);
  if ((control & 0x40) != 0 && !plan.wire.empty()) {
    const std::string unit = plan.wire;
    while (plan.wire.size() <= TIdTCPConnection::RecvBufferSize) {
      plan.wire += unit;
    }
  }
  // A long wire in tiny chunks would spend the time on sends, not reads.
  if (plan.chunk != 0) {
    plan.chunk = std::max(plan.chunk, plan.wire.size() / 128);
  }
  return plan;
}

// The peer. What fits into the pair's queue at once is written before the
// reader starts; the rest, and a wire written in chunks, comes from a
// thread of its own while the reader reads. The stream then ends.
class Peer {
 public:
  Peer(int fd, const Plan& plan) : fd_(fd), wire_(plan.wire) {
    if (plan.chunk == 0) {
      Send(wire_.size(), MSG_DONTWAIT);
    }
    if (done_ == wire_.size()) {
      ::close(fd_);
      return;
    }
    const std::size_t chunk = plan.chunk == 0 ? wire_.size() : plan.chunk;
    thread_ = std::thread([this, chunk] {
      Send(chunk, 0);
      ::close(fd_);
    });
  }
  ~Peer() {
    if (thread_.joinable()) {
      thread_.join();
    }
  }

 private:
  void Send(std::size_t chunk, int flags) {
    while (done_ < wire_.size()) {
      const std::size_t want = std::min(chunk, wire_.size() - done_);
      const ssize_t n =
          ::send(fd_, wire_.data() + done_, want, MSG_NOSIGNAL | flags);
      if (n <= 0) {
        return;  // queue full (no waiting asked), or the reader closed
      }
      done_ += static_cast<std::size_t>(n);
    }
  }

  int fd_;
  std::string_view wire_;
  std::size_t done_ = 0;
  std::thread thread_;
};

// What the reader has left to read, by the reference splitter.
class RefStream {
 public:
  explicit RefStream(std::string_view wire) : lines_(RefReadLines(wire)) {}
  bool Next(std::string& line) {
    if (next_ == lines_.size()) {
      return false;
    }
    line = lines_[next_++];
    return true;
  }
  bool NextNonBlank(std::string& line) {
    while (Next(line)) {
      line = RefTrim(line);
      if (!line.empty()) {
        return true;
      }
    }
    return false;
  }

 private:
  std::vector<std::string> lines_;
  std::size_t next_ = 0;
};

std::int16_t RefReplyCode(std::string_view line) {
  if (RefSameTextNoCase(line.substr(0, 3), "+OK")) {
    return 1;
  }
  // A SASL continuation: "+" alone or "+ " and its challenge.
  if (line == "+" || line.substr(0, 2) == "+ ") {
    return 1000;
  }
  if (RefSameTextNoCase(line.substr(0, 4), "-ERR")) {
    return 0;
  }
  return static_cast<std::int16_t>(
      RefConvert(line.substr(0, 3), 32).value_or(0));
}

// Reads one reply; false when the stream ended inside it.
bool CheckReply(TIdTCPConnection& client, RefStream& ref, bool only_ok) {
  std::vector<std::string> expected;
  std::string line;
  bool complete = ref.NextNonBlank(line);
  if (complete) {
    expected.push_back(line);
    if (line.size() > 3 && line[3] == '-') {
      const std::string marker = line.substr(0, 3) + " ";
      while ((complete = ref.NextNonBlank(line))) {
        expected.push_back(line);
        if (line.size() < 4 || RefSameTextNoCase(line.substr(0, 4), marker)) {
          break;
        }
      }
    }
  }
  std::int16_t code = -1;
  const TReplyCodes allowed =
      only_ok ? TReplyCodes{ReplyCodeOk} : TReplyCodes{};
  const std::exception_ptr raised =
      RaisedOnly<EIdConnClosedGracefully, EIdProtocolReplyError>(
          [&] { code = client.ReadReply(allowed); });
  FUZZ_CHECK(SameLines(client.ReplyLines, expected));
  if (!complete) {
    FUZZ_CHECK(As<EIdConnClosedGracefully>(raised) != nullptr);
    FUZZ_CHECK(client.ReplyCode == 0);  // no earlier reply
    return false;
  }
  const std::int16_t expected_code = RefReplyCode(expected.back());
  FUZZ_CHECK(client.ReplyCode == expected_code);
  if (only_ok && expected_code != ReplyCodeOk) {
    const EIdProtocolReplyError* error = As<EIdProtocolReplyError>(raised);
    FUZZ_CHECK(error != nullptr);
    FUZZ_CHECK(error->Message() == expected.back());
    FUZZ_CHECK(error->ReplyCode() == expected_code);
  } else {
    FUZZ_CHECK(!raised && code == expected_code);
  }
  return true;
}

class Unsupported : public TObject {};

// Captures up to the delimiter; false when the stream ended first.
bool CheckCapture(TIdTCPConnection& client, RefStream& ref, const Plan& plan) {
  std::vector<std::string> delivered;
  std::string line;
  bool closed = false;
  bool unsupported = false;
  for (;;) {
    if (!ref.Next(line)) {
      closed = true;
      break;
    }
    if (line == plan.delimiter) {
      break;
    }
    if (plan.reduce_dots && line.starts_with("..")) {
      line.erase(0, 1);
    }
    if (plan.destination == Destination::kUnsupported) {
      unsupported = true;  // that line is consumed and lost
      break;
    }
    delivered.push_back(line);
  }

  TStringList list;
  TMemoryStream stream;
  Unsupported other;
  TObject* const destinations[] = {&list, &stream, nullptr, &other};
  list.Add("kept");
  stream.Write("kept\r\n", 6);
  const std::exception_ptr raised =
      RaisedOnly<EIdConnClosedGracefully, EIdObjectTypeNotSupported>([&] {
        client.CaptureLines(destinations[static_cast<int>(plan.destination)],
                            plan.delimiter, plan.reduce_dots);
      });
  FUZZ_CHECK(closed == (As<EIdConnClosedGracefully>(raised) != nullptr));
  FUZZ_CHECK(unsupported == (As<EIdObjectTypeNotSupported>(raised) != nullptr));

  std::string bytes = "kept\r\n";
  for (const std::string& each : delivered) {
    bytes += each + "\r\n";
  }
  delivered.insert(delivered.begin(), "kept");
  if (plan.destination == Destination::kList) {
    FUZZ_CHECK(SameLines(list, delivered));
  } else {
    FUZZ_CHECK(list.Count() == 1);
  }
  if (plan.destination == Destination::kStream) {
    FUZZ_CHECK(stream.Data() == bytes);
  } else {
    FUZZ_CHECK(stream.Data() == "kept\r\n");
  }
  return !closed;
}

// Whatever the capture left is read line by line, then the stream's end.
void CheckRest(TIdTCPConnection& client, RefStream& ref) {
  std::string expected;
  while (ref.Next(expected)) {
    std::string line;
    RaisedOnly<>([&] { line = client.ReadLine(); });
    FUZZ_CHECK(line == expected);
  }
  const std::exception_ptr raised =
      RaisedOnly<EIdConnClosedGracefully>([&] { (void)client.ReadLine(); });
  FUZZ_CHECK(raised != nullptr);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  if (size == 0) {
    return 0;
  }
  // The program waits with one of these alive; so do the reads here.
  static TIdAntiFreeze antifreeze;
  const Plan plan = ReadPlan(data, size);
  int pair[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM, 0, pair) != 0) {
    Finding("no socket pair");
  }
  TIdTCPConnection client;
  client.Binding().Adopt(static_cast<TSocketId>(pair[0]));
  {
    const Peer peer(pair[1], plan);
    RefStream ref(plan.wire);
    const bool open =
        (!plan.reply_first || CheckReply(client, ref, plan.only_ok)) &&
        CheckCapture(client, ref, plan);
    if (open) {
      CheckRest(client, ref);
    }
    client.CloseConnection();
  }
  return 0;
}
