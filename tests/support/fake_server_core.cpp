#include "tests/support/fake_server_core.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <stdexcept>

namespace {

// Fills `storage` with `address` at `port`, IPv6 when the text has a colon.
bool FillAddress(const std::string& address, std::uint16_t port,
                 sockaddr_storage& storage, socklen_t& length) {
  // Zeroing first leaves the fields not set below (padding, flow info, scope id) at zero.
  storage = {};
  if (address.find(':') != std::string::npos) {
    auto* six = reinterpret_cast<sockaddr_in6*>(&storage);
    six->sin6_family = AF_INET6;
    six->sin6_port = htons(port);
    length = sizeof *six;
    // inet_pton gives 1 only for valid text, so malformed text ends as false.
    return inet_pton(AF_INET6, address.c_str(), &six->sin6_addr) == 1;
  }
  auto* four = reinterpret_cast<sockaddr_in*>(&storage);
  four->sin_family = AF_INET;
  four->sin_port = htons(port);
  length = sizeof *four;
  return inet_pton(AF_INET, address.c_str(), &four->sin_addr) == 1;
}

}  // namespace

int BindLoopback(const std::string& address, std::uint16_t port, bool reuse) {
  sockaddr_storage storage;
  socklen_t length = 0;
  if (!FillAddress(address, port, storage, length)) {
    // Set so callers that report errno (Listen returns it) get a meaningful code.
    errno = EINVAL;
    return -1;
  }
  const int fd = socket(storage.ss_family, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0)
    return -1;
  int on = 1;
  if (reuse)
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  if (bind(fd, reinterpret_cast<sockaddr*>(&storage), length) != 0) {
    // close may overwrite errno, so the bind's error is saved and restored for the caller.
    const int error = errno;
    close(fd);
    errno = error;
    return -1;
  }
  return fd;
}

int BindFirstFreeLoopback(std::uint16_t port, bool reuse,
                          std::string& address) {
  // Only EADDRINUSE moves on to the next address; any other error, such as EACCES for a privileged
  // port, ends the search at the first address.
  for (int n = 2; n <= 254; ++n) {
    const std::string candidate = "127.0.0." + std::to_string(n);
    const int fd = BindLoopback(candidate, port, reuse);
    if (fd >= 0) {
      address = candidate;
      return fd;
    }
    if (errno != EADDRINUSE)
      return -1;
  }
  errno = EADDRINUSE;
  return -1;
}

std::uint16_t BoundPort(int fd) {
  sockaddr_storage storage{};
  socklen_t length = sizeof storage;
  if (getsockname(fd, reinterpret_cast<sockaddr*>(&storage), &length) != 0)
    return 0;
  if (storage.ss_family == AF_INET6)
    return ntohs(reinterpret_cast<sockaddr_in6*>(&storage)->sin6_port);
  return ntohs(reinterpret_cast<sockaddr_in*>(&storage)->sin_port);
}

TFakeServerCore::TFakeServerCore() {
  // wake_[0] is polled by WaitFor; Stop writes to wake_[1].
  if (pipe2(wake_, O_CLOEXEC) != 0)
    throw std::runtime_error("pipe2 failed");
}

TFakeServerCore::~TFakeServerCore() {
  Stop();
  // Stop comes first so the thread no longer polls wake_[0] when it is closed.
  for (int fd : wake_) close(fd);
}

int TFakeServerCore::Listen(const std::string& address, std::uint16_t port) {
  const int fd = BindLoopback(address, port, true);
  if (fd < 0)
    return errno;
  if (listen(fd, 8) != 0) {
    const int error = errno;
    close(fd);
    return error;
  }
  listen_fd_ = fd;
  address_ = address;
  // With port 0 the system picks the port, so it is read back from the socket.
  port_ = BoundPort(fd);
  return 0;
}

int TFakeServerCore::ListenOnFreeAddress(std::uint16_t port) {
  // Only the bind can meet a taken address; the loop moves on from there.
  for (;;) {
    std::string address;
    const int fd = BindFirstFreeLoopback(port, true, address);
    if (fd < 0)
      return errno;
    // A listen failing with EADDRINUSE closes the socket and starts the search over; any other
    // error is returned.
    if (listen(fd, 8) == 0) {
      listen_fd_ = fd;
      address_ = address;
      port_ = port;
      return 0;
    }
    const int error = errno;
    close(fd);
    if (error != EADDRINUSE)
      return error;
  }
}

void TFakeServerCore::Start(std::function<void()> serve) {
  thread_ = std::thread(std::move(serve));
}

void TFakeServerCore::Stop() {
  // Set before the write, so the woken thread sees Stopping() true. The byte is not read back
  // here, so the pipe stays readable for every later poll.
  stopping_ = true;
  if (thread_.joinable()) {
    char byte = 1;
    [[maybe_unused]] ssize_t n = write(wake_[1], &byte, 1);
    thread_.join();
  }
  if (listen_fd_ >= 0) {
    close(listen_fd_);
    listen_fd_ = -1;
  }
}

int TFakeServerCore::Accept() {
  // Only kReady goes on to accept; a stop ends with -1. EINTR and ECONNABORTED (the client left
  // before the accept) try again.
  while (WaitFor(listen_fd_, POLLIN, -1) == TWait::kReady) {
    const int fd = accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) {
      if (errno == EINTR || errno == ECONNABORTED)
        continue;
      return -1;
    }
    int on = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    return fd;
  }
  return -1;
}

TFakeServerCore::TWait TFakeServerCore::WaitFor(int fd, short events,
                                                int milliseconds,
                                                bool heed_stop) {
  using Clock = std::chrono::steady_clock;
  const auto until = Clock::now() + std::chrono::milliseconds(milliseconds);
  for (;;) {
    if (heed_stop && Stopping())
      return TWait::kStopped;
    // -1 lets poll wait without limit; otherwise the rest of the time, clamped at 0: a 3000 ms
    // wait with 2990 ms gone polls for 10 ms.
    int left = -1;
    if (milliseconds >= 0) {
      const auto rest = std::chrono::duration_cast<std::chrono::milliseconds>(
          until - Clock::now());
      left = rest.count() > 0 ? static_cast<int>(rest.count()) : 0;
    }
    // poll ignores an entry whose descriptor is negative, so heed_stop false or fd -1 drops that
    // side of the wait.
    pollfd fds[2] = {{fd, events, 0}, {heed_stop ? wake_[0] : -1, POLLIN, 0}};
    const int ready = poll(fds, 2, left);
    if (ready < 0 && errno == EINTR)
      continue;
    // Any poll error other than EINTR is reported as kTimedOut.
    if (ready < 0)
      return TWait::kTimedOut;
    // The client descriptor is checked before the pipe, so a ready client wins over a stop in the
    // same poll; revents also holds hang-ups and errors.
    if (fds[0].revents != 0)
      return TWait::kReady;
    if (fds[1].revents != 0)
      return TWait::kStopped;
    if (ready == 0)
      return TWait::kTimedOut;
  }
}

bool TFakeServerCore::SendAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    // Waiting before each send lets Stop interrupt a full send buffer instead of blocking in send.
    if (WaitFor(fd, POLLOUT, -1) != TWait::kReady)
      return false;
    // MSG_NOSIGNAL makes a closed peer give EPIPE instead of SIGPIPE; a partial send only advances
    // the view.
    const ssize_t n = send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (n < 0 && (errno == EINTR || errno == EAGAIN))
      continue;
    if (n <= 0)
      return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

long TFakeServerCore::Receive(int fd, std::string& into) {
  char block[4096];
  for (;;) {
    const ssize_t n = recv(fd, block, sizeof block, 0);
    if (n < 0 && errno == EINTR)
      continue;
    if (n > 0)
      into.append(block, static_cast<std::size_t>(n));
    return n;
  }
}

void TFakeServerCore::Close(int fd, bool reset) {
  if (reset) {
    linger abort_close{1, 0};
    setsockopt(fd, SOL_SOCKET, SO_LINGER, &abort_close, sizeof abort_close);
  }
  close(fd);
}
