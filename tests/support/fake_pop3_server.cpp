#include "tests/support/fake_pop3_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <stdexcept>

namespace {

constexpr int kPort = 110;
// After Stop, how long a session still waits for the client's last bytes.
constexpr int kDrainMs = 3000;

sockaddr_in LoopbackAddress(int n) {
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(kPort);
  addr.sin_addr.s_addr = htonl((127u << 24) | static_cast<unsigned>(n));
  return addr;
}

// Binds 127.0.0.N:110 for the first N that is free. Parallel test processes
// each get an address of their own this way.
int BindFreeLoopback(bool listening, std::string& address) {
  for (int n = 2; n <= 254; ++n) {
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
      throw std::runtime_error("socket failed");
    // Only listeners share with TIME_WAIT leftovers; the refusing holder
    // must keep every other socket off its address.
    int on = 1;
    if (listening)
      setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in addr = LoopbackAddress(n);
    bool ok = bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
              (!listening || listen(fd, 8) == 0);
    if (ok) {
      address = "127.0.0." + std::to_string(n);
      return fd;
    }
    int error = errno;
    close(fd);
    if (error != EADDRINUSE) {
      throw std::runtime_error("cannot bind 127.0.0.N:110 (root needed)");
    }
  }
  throw std::runtime_error("no free loopback address for port 110");
}

void SendAll(int fd, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n =
        send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0)
      return;  // the client is gone; what it missed is its problem
    done += static_cast<size_t>(n);
  }
}

}  // namespace

TFakePop3Server::TFakePop3Server(TMailbox mailbox)
    : mailbox_(std::move(mailbox)) {}

TFakePop3Server::~TFakePop3Server() {
  Stop();
  if (listen_fd_ >= 0)
    close(listen_fd_);
  for (int fd : wake_) {
    if (fd >= 0)
      close(fd);
  }
}

void TFakePop3Server::Start() {
  if (pipe2(wake_, O_CLOEXEC) != 0)
    throw std::runtime_error("pipe2 failed");
  listen_fd_ = BindFreeLoopback(true, address_);
  if (small_buffers_) {
    // Set on the listener, so the accepted socket starts with them and the
    // client is told the small segment size in the handshake (which keeps
    // its sending buffer small too). Small segments wait for delayed
    // acknowledgements unless sent at once.
    int small = 1;
    int segment = 536;
    int on = 1;
    setsockopt(listen_fd_, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    setsockopt(listen_fd_, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    setsockopt(listen_fd_, IPPROTO_TCP, TCP_MAXSEG, &segment, sizeof segment);
  }
  thread_ = std::thread([this] { Serve(); });
}

void TFakePop3Server::Stop() {
  if (!thread_.joinable())
    return;
  stopping_ = true;
  char byte = 1;
  [[maybe_unused]] ssize_t n = write(wake_[1], &byte, 1);
  thread_.join();
}

std::vector<std::string> TFakePop3Server::Received() {
  Stop();
  std::lock_guard<std::mutex> lock(mutex_);
  return received_;
}

std::vector<std::string> TFakePop3Server::ReceivedAhead() {
  Stop();
  std::lock_guard<std::mutex> lock(mutex_);
  return received_ahead_;
}

int TFakePop3Server::Connections() {
  Stop();
  std::lock_guard<std::mutex> lock(mutex_);
  return connections_;
}

void TFakePop3Server::Serve() {
  while (!stopping_) {
    struct pollfd fds[2] = {{listen_fd_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
    if (poll(fds, 2, -1) < 0)
      continue;
    if (fds[0].revents & POLLIN) {
      int fd = accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
      if (fd < 0)
        continue;
      {
        std::lock_guard<std::mutex> lock(mutex_);
        ++connections_;
      }
      Session(fd);
      close(fd);
    }
  }
}

void TFakePop3Server::Session(int fd) {
  mailbox_.Restart();
  if (!Perform(fd, greeting_))
    return;
  std::string pending;
  std::vector<std::string> lines;
  while (ReadLines(fd, pending, lines)) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      received_ahead_.insert(received_ahead_.end(), lines.begin() + 1,
                             lines.end());
    }
    for (const auto& line : lines) {
      std::string command = line.substr(0, line.size() - 1);  // drop LF
      if (!command.empty() && command.back() == '\r')
        command.pop_back();
      // The mailbox state follows every command; a scripted reaction only
      // replaces what is sent back.
      TReaction reaction = mailbox_.Answer(command);
      auto it = reactions_.find(command);
      if (it != reactions_.end())
        reaction = it->second;
      auto delay = delays_.find(command);
      if (delay != delays_.end()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(delay->second));
      }
      if (!Perform(fd, reaction))
        return;
    }
  }
}

// Waits for data and appends the complete lines that arrived to `lines`
// (after recording them). False once the client is gone, or when stopping
// and the client stays silent.
bool TFakePop3Server::ReadLines(int fd, std::string& pending,
                                std::vector<std::string>& lines) {
  lines.clear();
  char buffer[4096];
  for (;;) {
    struct pollfd fds[2] = {{fd, POLLIN, 0}, {wake_[0], POLLIN, 0}};
    int ready = stopping_ ? poll(fds, 1, kDrainMs) : poll(fds, 2, -1);
    if (ready < 0 && errno == EINTR)
      continue;
    if (ready <= 0)
      return false;
    if (!(fds[0].revents & (POLLIN | POLLHUP | POLLERR)))
      continue;
    ssize_t n = recv(fd, buffer, sizeof buffer, 0);
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0) {
      if (!pending.empty()) {  // a last line without its line end
        std::lock_guard<std::mutex> lock(mutex_);
        received_.push_back(pending);
      }
      return false;
    }
    pending.append(buffer, static_cast<size_t>(n));
    size_t end;
    while ((end = pending.find('\n')) != std::string::npos) {
      lines.push_back(pending.substr(0, end + 1));
      pending.erase(0, end + 1);
    }
    if (!lines.empty()) {
      std::lock_guard<std::mutex> lock(mutex_);
      received_.insert(received_.end(), lines.begin(), lines.end());
      return true;
    }
  }
}

// Sends the reaction's bytes; false when the session is over.
bool TFakePop3Server::Perform(int fd, const TReaction& reaction) {
  SendAll(fd, reaction.text);
  switch (reaction.after) {
    case TReaction::kContinue:
      return true;
    case TReaction::kClose:
      shutdown(fd, SHUT_WR);
      return false;
    case TReaction::kReset: {
      struct linger abort_close {
        1, 0
      };
      setsockopt(fd, SOL_SOCKET, SO_LINGER, &abort_close, sizeof abort_close);
      return false;
    }
    case TReaction::kStall:
      return Stall(fd);
  }
  return false;
}

// Goes silent: keeps recording what the client sends until it leaves or
// the test stops the server.
bool TFakePop3Server::Stall(int fd) {
  std::string pending;
  std::vector<std::string> lines;
  while (ReadLines(fd, pending, lines)) {
  }
  return false;
}

TRefusingAddress::TRefusingAddress() {
  fd_ = BindFreeLoopback(false, address_);
}

TRefusingAddress::~TRefusingAddress() {
  if (fd_ >= 0)
    close(fd_);
}

TUnansweredAddress::TUnansweredAddress()
    : listener_(std::make_unique<TUnansweredListener>(
          BindFreeLoopback(false, address_))) {}
