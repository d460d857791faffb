// The limits for a POP3 client: logs in, then goes through every message
// and throws the bytes away, either one command at a time (the limit for a
// client that does not pipeline) or with every command sent at once (the
// limit for any client, for a server far away).
//
//   pop3_drain ADDRESS USER PASSWORD [retr|top|list|dele] [ahead]
//
// For n from 1 up to the count: "retr" (the default) sends "RETR n"; "top"
// sends "TOP n 0"; "list" sends "LIST n"; "dele" sends "RETR n" and then
// "DELE n". With "ahead" all of them and the "QUIT" go out together, before
// the first reply is read. Port 110. Exit code 0 when every answer was
// "+OK".
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <thread>

namespace {

class TDrain {
 public:
  explicit TDrain(int fd) : fd_(fd) {}

  // One command line.
  bool Send(const std::string& line) { return SendAll(line + "\r\n"); }

  // All of `bytes`, however many sends it takes.
  bool SendAll(std::string_view bytes) {
    while (!bytes.empty()) {
      const ssize_t n = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
      if (n <= 0)
        return false;
      bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
  }

  // One status line, kept in `line`; true for "+OK".
  bool ReadStatus(std::string& line) {
    line.clear();
    for (;;) {
      if (start_ == end_ && !Receive())
        return false;
      const char* lf = static_cast<const char*>(
          std::memchr(buffer_ + start_, '\n', end_ - start_));
      const std::size_t stop = lf == nullptr ? end_ : lf - buffer_ + 1;
      line.append(buffer_ + start_, stop - start_);
      start_ = stop;
      if (lf != nullptr)
        return line.rfind("+OK", 0) == 0;
    }
  }

  // Discards a multi-line answer up to and including its "." line. The
  // server sends nothing after it until the next command, so the answer has
  // ended exactly when the bytes seen so far end in CR LF "." CR LF.
  bool SkipLines() {
    char tail[5] = {'\r', '\n', 0, 0, 0};  // the status line ended in CR LF
    std::size_t have = 2;
    for (;;) {
      if (start_ == end_ && !Receive())
        return false;
      const std::size_t n = end_ - start_;
      if (n >= 5) {
        std::memcpy(tail, buffer_ + end_ - 5, 5);
        have = 5;
      } else {
        for (std::size_t i = start_; i < end_; ++i) {
          std::memmove(tail, tail + 1, 4);
          tail[4] = buffer_[i];
          have = have < 5 ? have + 1 : 5;
        }
      }
      start_ = end_;
      if (have == 5 && std::string_view(tail, 5) == "\r\n.\r\n")
        return true;
    }
  }

  // The same when more replies may follow in the same bytes: consumes the
  // answer exactly up to and including its "." line. A body line that
  // starts with a dot has it doubled, so CR LF "." CR LF occurs only there.
  bool SkipAnswer() {
    static constexpr std::string_view kEnd = "\r\n.\r\n";
    std::size_t matched = 2;  // of kEnd; the status line ended in CR LF
    for (;;) {
      if (start_ == end_ && !Receive())
        return false;
      // An end split across receives completes within the first bytes.
      while (matched > 0 && start_ < end_) {
        const char c = buffer_[start_++];
        matched = c == kEnd[matched] ? matched + 1 : (c == '\r' ? 1 : 0);
        if (matched == kEnd.size())
          return true;
      }
      const std::string_view rest(buffer_ + start_, end_ - start_);
      const std::size_t found = rest.find(kEnd);
      if (found != std::string_view::npos) {
        start_ += found + kEnd.size();
        return true;
      }
      // How much of kEnd the last bytes begin (not all of it: not found).
      for (std::size_t k = std::min(rest.size(), kEnd.size() - 1); k > 0; --k) {
        if (rest.substr(rest.size() - k) == kEnd.substr(0, k)) {
          matched = k;
          break;
        }
      }
      start_ = end_;
    }
  }

 private:
  bool Receive() {
    const ssize_t n = ::recv(fd_, buffer_, sizeof buffer_, 0);
    start_ = 0;
    end_ = n > 0 ? static_cast<std::size_t>(n) : 0;
    return n > 0;
  }

  int fd_;
  char buffer_[64 << 10];
  std::size_t start_ = 0;
  std::size_t end_ = 0;
};

int Connect(const char* address) {
  sockaddr_in peer{};
  peer.sin_family = AF_INET;
  peer.sin_port = htons(110);
  if (::inet_pton(AF_INET, address, &peer.sin_addr) != 1)
    return -1;
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  const int on = 1;
  ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&peer), sizeof peer) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string_view mode = argc > 4 ? argv[4] : "retr";
  const bool ahead = argc > 5 && std::string_view(argv[5]) == "ahead";
  if (argc < 4 || argc > 6 ||
      (mode != "retr" && mode != "top" && mode != "list" && mode != "dele") ||
      (argc > 5 && !ahead)) {
    std::fprintf(stderr,
                 "usage: pop3_drain ADDRESS USER PASSWORD "
                 "[retr|top|list|dele] [ahead]\n");
    return 2;
  }
  const bool multi_line = mode != "list";
  const int fd = Connect(argv[1]);
  if (fd < 0) {
    std::perror("pop3_drain: connect");
    return 1;
  }
  static TDrain drain(fd);  // its buffer is large for a stack
  std::string status;
  const bool logged_in =
      drain.ReadStatus(status) && drain.Send(std::string("USER ") + argv[2]) &&
      drain.ReadStatus(status) && drain.Send(std::string("PASS ") + argv[3]) &&
      drain.ReadStatus(status) && drain.Send("STAT") &&
      drain.ReadStatus(status);
  if (!logged_in) {
    std::fprintf(stderr, "pop3_drain: login failed: %s\n", status.c_str());
    return 1;
  }
  const long count = std::strtol(status.c_str() + 3, nullptr, 10);
  const auto command = [&](long n) {
    const std::string number = std::to_string(n);
    if (mode == "top")
      return "TOP " + number + " 0";
    if (mode == "list")
      return "LIST " + number;
    return "RETR " + number;
  };
  std::thread writer;
  bool sent = true;
  if (ahead) {
    std::string commands;
    for (long n = 1; n <= count; ++n) {
      commands += command(n) + "\r\n";
      if (mode == "dele")
        commands += "DELE " + std::to_string(n) + "\r\n";
    }
    commands += "QUIT\r\n";
    // Written beside the reading, so that neither side waits for the other
    // however many replies the server has to write first.
    writer = std::thread([&sent, commands = std::move(commands)] {
      sent = drain.SendAll(commands);
    });
  }
  bool ok = true;
  for (long n = 1; ok && n <= count; ++n) {
    if (!ahead) {
      ok = drain.Send(command(n)) && drain.ReadStatus(status) &&
           (!multi_line || drain.SkipLines());
      if (ok && mode == "dele")
        ok =
            drain.Send("DELE " + std::to_string(n)) && drain.ReadStatus(status);
    } else {
      ok = drain.ReadStatus(status) && (!multi_line || drain.SkipAnswer());
      if (ok && mode == "dele")
        ok = drain.ReadStatus(status);
    }
    if (!ok)
      std::fprintf(stderr, "pop3_drain: message %ld failed: %s\n", n,
                   status.c_str());
  }
  if (ok) {
    if (!ahead)
      drain.Send("QUIT");
    ok = drain.ReadStatus(status);
    if (!ok)
      std::fprintf(stderr, "pop3_drain: QUIT failed: %s\n", status.c_str());
  }
  if (writer.joinable()) {
    ::shutdown(fd, SHUT_RDWR);  // a writer stuck after a failure gives up
    writer.join();
  }
  ::close(fd);
  return ok && sent ? 0 : 1;
}
