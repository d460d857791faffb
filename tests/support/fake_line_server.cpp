#include "tests/support/fake_line_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>

namespace {
constexpr int kPollSliceMs = 20;
constexpr int kSplitPauseMs = 3;
}  // namespace

FakeLineServer::FakeLineServer(std::string address, std::uint16_t port)
    : address_(std::move(address)), requested_port_(port) {}

FakeLineServer::~FakeLineServer() { Stop(); }

FakeLineServer& FakeLineServer::Send(std::string bytes) {
  steps_.push_back({Kind::kSend, std::move(bytes)});
  return *this;
}

FakeLineServer& FakeLineServer::SendLine(const std::string& line) {
  return Send(line + "\r\n");
}

FakeLineServer& FakeLineServer::SendSplit(std::string bytes, int pieces) {
  steps_.push_back(
      {Kind::kSendSplit, std::move(bytes), pieces < 1 ? 1 : pieces});
  return *this;
}

FakeLineServer& FakeLineServer::ExpectLine() {
  steps_.push_back({Kind::kExpectLine, {}});
  return *this;
}

FakeLineServer& FakeLineServer::Stall(int milliseconds) {
  steps_.push_back({Kind::kStall, {}, milliseconds});
  return *this;
}

FakeLineServer& FakeLineServer::Close() {
  steps_.push_back({Kind::kClose, {}});
  return *this;
}

FakeLineServer& FakeLineServer::Reset() {
  steps_.push_back({Kind::kReset, {}});
  return *this;
}

FakeLineServer& FakeLineServer::Accept() {
  steps_.push_back({Kind::kAccept, {}});
  return *this;
}

bool FakeLineServer::Start() {
  // An address with a colon is an IPv6 one ("::1").
  const bool ipv6 = address_.find(':') != std::string::npos;
  listen_fd_ = ::socket(ipv6 ? AF_INET6 : AF_INET, SOCK_STREAM, 0);
  if (listen_fd_ < 0) {
    AddError("socket failed");
    return false;
  }
  int on = 1;
  ::setsockopt(listen_fd_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  sockaddr_storage addr{};
  socklen_t len = 0;
  int parsed = 0;
  if (ipv6) {
    auto& in6 = reinterpret_cast<sockaddr_in6&>(addr);
    in6.sin6_family = AF_INET6;
    in6.sin6_port = htons(requested_port_);
    parsed = ::inet_pton(AF_INET6, address_.c_str(), &in6.sin6_addr);
    len = sizeof in6;
  } else {
    auto& in4 = reinterpret_cast<sockaddr_in&>(addr);
    in4.sin_family = AF_INET;
    in4.sin_port = htons(requested_port_);
    parsed = ::inet_pton(AF_INET, address_.c_str(), &in4.sin_addr);
    len = sizeof in4;
  }
  if (parsed != 1 ||
      ::bind(listen_fd_, reinterpret_cast<sockaddr*>(&addr), len) != 0 ||
      ::listen(listen_fd_, 4) != 0) {
    AddError("bind/listen failed: " + std::string(std::strerror(errno)));
    ::close(listen_fd_);
    listen_fd_ = -1;
    return false;
  }
  len = sizeof addr;
  ::getsockname(listen_fd_, reinterpret_cast<sockaddr*>(&addr), &len);
  port_ = ntohs(ipv6 ? reinterpret_cast<sockaddr_in6&>(addr).sin6_port
                     : reinterpret_cast<sockaddr_in&>(addr).sin_port);
  thread_ = std::thread([this] { Run(); });
  return true;
}

void FakeLineServer::Stop() {
  stopping_ = true;
  if (thread_.joinable())
    thread_.join();
  CloseClient(false);
  if (listen_fd_ >= 0) {
    ::close(listen_fd_);
    listen_fd_ = -1;
  }
}

void FakeLineServer::Run() {
  bool alive = AcceptClient();
  for (const Step& step : steps_) {
    if (!alive || stopping_)
      break;
    alive = PlayStep(step);
  }
  {
    std::lock_guard<std::mutex> lock(mutex_);
    script_done_ = true;
  }
  changed_.notify_all();
  // Keep recording what the client says (a closing command, say).
  while (alive && client_fd_ >= 0 && !stopping_ && ReadSome(kPollSliceMs)) {
  }
  CloseClient(false);
}

bool FakeLineServer::AcceptClient() {
  while (!stopping_) {
    pollfd p{listen_fd_, POLLIN, 0};
    if (::poll(&p, 1, kPollSliceMs) <= 0)
      continue;
    client_fd_ = ::accept(listen_fd_, nullptr, nullptr);
    if (client_fd_ < 0) {
      AddError("accept failed");
      return false;
    }
    int on = 1;
    ::setsockopt(client_fd_, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    ++connections_;
    return true;
  }
  return false;
}

bool FakeLineServer::PlayStep(const Step& step) {
  switch (step.kind) {
    case Kind::kSend:
      return SendAll(step.bytes.data(), step.bytes.size());
    case Kind::kSendSplit: {
      const std::size_t total = step.bytes.size();
      const std::size_t pieces = static_cast<std::size_t>(step.number);
      std::size_t done = 0;
      for (std::size_t i = 1; i <= pieces; ++i) {
        const std::size_t end = total * i / pieces;
        if (end > done && !SendAll(step.bytes.data() + done, end - done))
          return false;
        done = end;
        if (i < pieces && !Pause(kSplitPauseMs))
          return false;
      }
      return true;
    }
    case Kind::kExpectLine: {
      const std::size_t wanted = CompleteLines() + 1;
      while (CompleteLines() < wanted) {
        if (stopping_ || !ReadSome(kPollSliceMs))
          return false;
      }
      return true;
    }
    case Kind::kStall:
      if (step.number < 0) {
        while (!stopping_) Pause(kPollSliceMs);
        return false;
      }
      return Pause(step.number);
    case Kind::kClose:
      CloseClient(false);
      return false;
    case Kind::kReset:
      CloseClient(true);
      return false;
    case Kind::kAccept:
      CloseClient(false);
      return AcceptClient();
  }
  return false;
}

bool FakeLineServer::SendAll(const char* data, std::size_t size) {
  while (size > 0) {
    if (stopping_)
      return false;
    pollfd p{client_fd_, POLLOUT, 0};
    if (::poll(&p, 1, kPollSliceMs) <= 0)
      continue;
    const ssize_t n = ::send(client_fd_, data, size, MSG_NOSIGNAL);
    if (n < 0) {
      if (errno == EINTR || errno == EAGAIN)
        continue;
      AddError("send failed: " + std::string(std::strerror(errno)));
      return false;
    }
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

bool FakeLineServer::ReadSome(int poll_ms) {
  pollfd p{client_fd_, POLLIN, 0};
  const int r = ::poll(&p, 1, poll_ms);
  if (r == 0)
    return true;
  if (r < 0)
    return errno == EINTR;
  char block[4096];
  const ssize_t n = ::recv(client_fd_, block, sizeof block, 0);
  if (n <= 0)
    return false;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    received_.append(block, static_cast<std::size_t>(n));
  }
  changed_.notify_all();
  return true;
}

bool FakeLineServer::Pause(int milliseconds) {
  const auto until = std::chrono::steady_clock::now() +
                     std::chrono::milliseconds(milliseconds);
  while (!stopping_) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                          until - std::chrono::steady_clock::now())
                          .count();
    if (left <= 0)
      return true;
    const int slice = static_cast<int>(std::min<long long>(left, kPollSliceMs));
    // Silent, but still listening: what the client sends is recorded.
    if (client_fd_ >= 0 && !client_ended_) {
      if (!ReadSome(slice))
        client_ended_ = true;
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(slice));
    }
  }
  return false;
}

void FakeLineServer::CloseClient(bool reset) {
  if (client_fd_ < 0)
    return;
  if (reset) {
    linger l{1, 0};
    ::setsockopt(client_fd_, SOL_SOCKET, SO_LINGER, &l, sizeof l);
  }
  ::close(client_fd_);
  client_fd_ = -1;
  client_ended_ = false;
}

void FakeLineServer::AddError(const std::string& what) {
  std::lock_guard<std::mutex> lock(mutex_);
  errors_.push_back(what);
}

std::size_t FakeLineServer::CompleteLines() const {
  std::lock_guard<std::mutex> lock(mutex_);
  std::size_t count = 0;
  for (char c : received_) count += (c == '\n');
  return count;
}

bool FakeLineServer::WaitScriptDone(int milliseconds) {
  std::unique_lock<std::mutex> lock(mutex_);
  return changed_.wait_for(lock, std::chrono::milliseconds(milliseconds),
                           [this] { return script_done_; });
}

bool FakeLineServer::WaitForLines(std::size_t count, int milliseconds) {
  const auto until = std::chrono::steady_clock::now() +
                     std::chrono::milliseconds(milliseconds);
  while (ReceivedLines().size() < count) {
    if (std::chrono::steady_clock::now() >= until)
      return false;
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait_for(lock, std::chrono::milliseconds(kPollSliceMs));
  }
  return true;
}

std::vector<std::string> FakeLineServer::ReceivedLines() const {
  std::vector<std::string> lines;
  std::lock_guard<std::mutex> lock(mutex_);
  std::size_t start = 0;
  for (std::size_t lf = received_.find('\n'); lf != std::string::npos;
       lf = received_.find('\n', start)) {
    std::size_t end = lf;
    if (end > start && received_[end - 1] == '\r')
      --end;
    lines.push_back(received_.substr(start, end - start));
    start = lf + 1;
  }
  return lines;
}

std::string FakeLineServer::ReceivedBytes() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return received_;
}

std::vector<std::string> FakeLineServer::Errors() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return errors_;
}
