// Reading speed of ReadLine: a long stream of short lines and one very long
// line, written by a second thread into a local socket pair. Prints MB/s;
// run by hand, no pass or fail.
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "net/tcp_connection.h"

namespace {

struct Result {
  double seconds;
  std::size_t lines;
  std::size_t bytes;
};

void WriteAll(int fd, const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n =
        ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
    if (n <= 0)
      break;
    done += static_cast<std::size_t>(n);
  }
}

// `wire` ends with the line `stop_line`, which ends the reading.
Result ReadAll(const std::string& wire, const std::string& stop_line) {
  int pair[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM, 0, pair) != 0) {
    std::perror("socketpair");
    return {0, 0, 0};
  }
  std::thread writer([&] { WriteAll(pair[1], wire); });
  TIdTCPConnection client;
  client.Binding().Adopt(pair[0]);
  const auto start = std::chrono::steady_clock::now();
  Result result{0, 0, 0};
  for (;;) {
    const std::string line = client.ReadLine();
    if (line == stop_line)
      break;
    ++result.lines;
    result.bytes += line.size() + 2;
  }
  result.seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start)
          .count();
  writer.join();
  client.CloseConnection();
  ::close(pair[1]);
  return result;
}

void Report(const char* name, const Result& r) {
  std::printf("%-28s %8zu lines %10zu bytes %8.3f s %9.1f MB/s\n", name,
              r.lines, r.bytes, r.seconds, r.bytes / 1048576.0 / r.seconds);
}

}  // namespace

int main() {
  std::string short_lines;
  const std::size_t target = 64u << 20;
  short_lines.reserve(target + 64);
  for (std::size_t n = 0; short_lines.size() < target; ++n) {
    short_lines += "Received: line " + std::to_string(n) + "\r\n";
  }
  short_lines += ".\r\n";
  Report("64 MB of short lines", ReadAll(short_lines, "."));

  const std::string long_line = std::string(16u << 20, 'x') + "\r\n.\r\n";
  Report("one line of 16 MB", ReadAll(long_line, "."));
  return 0;
}
