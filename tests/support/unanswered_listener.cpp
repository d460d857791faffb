#include "tests/support/unanswered_listener.h"

#include <arpa/inet.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

#include "tests/support/fake_server_core.h"

namespace {

// How long a filler may take to be taken into the queue.
constexpr int kAnsweredWithinMs = 500;
// Far more than a queue of one place can take.
constexpr int kMaxFillers = 8;

// Starts a connect to `address`; true when the listener answered it.
bool ConnectAnswered(int fd, const sockaddr_in& address) {
  if (connect(fd, reinterpret_cast<const sockaddr*>(&address),
              sizeof address) == 0) {
    return true;
  }
  pollfd probe{fd, POLLOUT, 0};
  if (poll(&probe, 1, kAnsweredWithinMs) != 1) {
    return false;
  }
  int error = 0;
  socklen_t length = sizeof error;
  getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length);
  if (error != 0) {
    throw std::runtime_error("a filling connect failed");
  }
  return true;
}

}  // namespace

TUnansweredListener::TUnansweredListener()
    : TUnansweredListener(BindLoopback("127.0.0.1", 0, false)) {}

TUnansweredListener::TUnansweredListener(int fd) : fd_(fd) {
  if (fd_ < 0) {
    throw std::runtime_error("cannot bind 127.0.0.1");
  }
  try {
    socklen_t length = sizeof address_;
    if (getsockname(fd_, reinterpret_cast<sockaddr*>(&address_), &length) !=
        0) {
      throw std::runtime_error("getsockname failed");
    }
    Fill();
  } catch (...) {
    CloseAll();
    throw;
  }
}

TUnansweredListener::~TUnansweredListener() { CloseAll(); }

void TUnansweredListener::Fill() {
  if (listen(fd_, 0) != 0) {
    throw std::runtime_error("listen failed");
  }
  while (static_cast<int>(fillers_.size()) < kMaxFillers) {
    const int filler =
        socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (filler < 0) {
      throw std::runtime_error("socket failed");
    }
    fillers_.push_back(filler);
    // The first connect left waiting shows the queue is full.
    if (!ConnectAnswered(filler, address_)) {
      return;
    }
  }
  throw std::runtime_error("the listen queue never filled");
}

void TUnansweredListener::CloseAll() {
  for (int fd : fillers_) {
    close(fd);
  }
  fillers_.clear();
  if (fd_ >= 0) {
    close(fd_);
    fd_ = -1;
  }
}
