#include "tests/support/fake_pop3_server.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <stdexcept>

namespace {

// After Stop, how long a session still waits for the client's last bytes.
constexpr int kDrainMs = 3000;

std::runtime_error BindFailure(const std::string& what, int error) {
  return std::runtime_error(what + ": " + std::strerror(error));
}

}  // namespace

TFakePop3Server::TFakePop3Server(TMailbox mailbox)
    : mailbox_(std::move(mailbox)) {}

TFakePop3Server::~TFakePop3Server() { Stop(); }

void TFakePop3Server::Start() {
  if (const int error = core_.Listen("127.0.0.1", 0); error != 0)
    throw BindFailure("cannot listen on 127.0.0.1", error);
  if (small_buffers_) {
    // Set on the listener, so the accepted socket starts with them and the
    // client is told the small segment size in the handshake (which keeps
    // its sending buffer small too).
    const int fd = core_.ListenFd();
    int small = 1;
    int segment = 536;
    setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    setsockopt(fd, IPPROTO_TCP, TCP_MAXSEG, &segment, sizeof segment);
  }
  core_.Start([this] { Serve(); });
}

bool TFakePop3Server::StartOnStandardPort() {
  const int error = core_.ListenOnFreeAddress(kStandardPop3Port);
  if (error == EACCES)
    return false;
  if (error != 0)
    throw BindFailure("cannot listen on 127.0.0.N:110", error);
  core_.Start([this] { Serve(); });
  return true;
}

void TFakePop3Server::Stop() { core_.Stop(); }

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

bool TFakePop3Server::HasReceived(const std::string& line) {
  std::lock_guard<std::mutex> lock(mutex_);
  for (const std::string& r : received_) {
    if (r.compare(0, line.size(), line) == 0 &&
        r.find_first_not_of("\r\n", line.size()) == std::string::npos)
      return true;
  }
  return false;
}

int TFakePop3Server::Connections() {
  Stop();
  std::lock_guard<std::mutex> lock(mutex_);
  return connections_;
}

void TFakePop3Server::Serve() {
  while (!core_.Stopping()) {
    const int fd = core_.Accept();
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

void TFakePop3Server::Session(int fd) {
  mailbox_.Restart(greeting_.text);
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
  using TWait = TFakeServerCore::TWait;
  lines.clear();
  for (;;) {
    const TWait wait = core_.Stopping()
                           ? core_.WaitFor(fd, POLLIN, kDrainMs, false)
                           : core_.WaitFor(fd, POLLIN, -1);
    if (wait == TWait::kStopped)
      continue;  // from now on only the client's last bytes are awaited
    if (wait == TWait::kTimedOut)
      return false;
    if (TFakeServerCore::Receive(fd, pending) <= 0) {
      if (!pending.empty()) {  // a last line without its line end
        std::lock_guard<std::mutex> lock(mutex_);
        received_.push_back(pending);
      }
      return false;
    }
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
  // A client that is gone misses the rest; that is its problem.
  core_.SendAll(fd, reaction.text);
  switch (reaction.after) {
    case TReaction::kContinue:
      return true;
    case TReaction::kClose:
      shutdown(fd, SHUT_WR);
      return false;
    case TReaction::kReset: {
      linger abort_close{1, 0};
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

TRefusingAddress::TRefusingAddress()
    : fd_(BindLoopback("127.0.0.1", 0, false)), address_("127.0.0.1") {
  if (fd_ < 0)
    throw BindFailure("cannot bind 127.0.0.1", errno);
  port_ = BoundPort(fd_);
}

// Only listeners share with TIME_WAIT leftovers; the refusing holder must
// keep every other socket off its address.
TRefusingAddress::TRefusingAddress(std::uint16_t port) : port_(port) {
  // In the body: the address is filled in, so it must exist first.
  fd_ = BindFirstFreeLoopback(port, false, address_);
  if (fd_ < 0)
    throw BindFailure("cannot bind a loopback address", errno);
}

TRefusingAddress::~TRefusingAddress() { close(fd_); }

TUnansweredAddress::TUnansweredAddress()
    : listener_(std::make_unique<TUnansweredListener>()) {
  port_ = static_cast<std::uint16_t>(listener_->Port());
}
