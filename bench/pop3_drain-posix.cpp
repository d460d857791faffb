// The limit for a POP3 client that does not pipeline: logs in, then fetches
// every message with one command at a time and throws the bytes away.
//
//   pop3_drain ADDRESS USER PASSWORD [retr|top]
//
// "retr" (the default) sends "RETR n" for n from 1 up to the count; "top"
// sends "TOP n 0". Port 110. Exit code 0 when every answer was "+OK".
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

namespace {

class TDrain {
 public:
  explicit TDrain(int fd) : fd_(fd) {}

  bool Send(const std::string& line) {
    const std::string bytes = line + "\r\n";
    return ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL) ==
           static_cast<ssize_t>(bytes.size());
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
  if (argc < 4) {
    std::fprintf(stderr,
                 "usage: pop3_drain ADDRESS USER PASSWORD [retr|top]\n");
    return 2;
  }
  const bool top = argc > 4 && std::string_view(argv[4]) == "top";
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
  for (long n = 1; n <= count; ++n) {
    const std::string number = std::to_string(n);
    if (!drain.Send(top ? "TOP " + number + " 0" : "RETR " + number) ||
        !drain.ReadStatus(status) || !drain.SkipLines()) {
      std::fprintf(stderr, "pop3_drain: message %ld failed\n", n);
      return 1;
    }
  }
  drain.Send("QUIT");
  drain.ReadStatus(status);
  ::close(fd);
  return 0;
}
