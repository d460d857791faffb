#include "tests/support/unanswered_listener.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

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

TUnansweredListener::TUnansweredListener(int fd, const sockaddr_in& address) {
  try {
    Fill(fd, address);
  } catch (...) {
    CloseFillers();
    throw;
  }
}

TUnansweredListener::~TUnansweredListener() { CloseFillers(); }

void TUnansweredListener::Fill(int fd, const sockaddr_in& address) {
  if (listen(fd, 0) != 0) {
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
    if (!ConnectAnswered(filler, address)) {
      return;
    }
  }
  throw std::runtime_error("the listen queue never filled");
}

void TUnansweredListener::CloseFillers() {
  for (int fd : fillers_) {
    close(fd);
  }
  fillers_.clear();
}
