#pragma once

// The socket side every fake server of the tests stands on: a listening
// socket on a loopback address, the thread that serves it, a stop that wakes
// that thread out of any wait, and the calls on one client. What a server
// says and records is its own (FakeLineServer, TFakePop3Server).

#include <poll.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <thread>

// Binds a new TCP socket to `address` (dotted IPv4) at `port`, 0 letting
// the system pick a free one. `reuse` lets a listener share the address
// with connections of an earlier one still in TIME_WAIT. Returns the
// descriptor, or -1 with errno set.
int BindLoopback(const std::string& address, std::uint16_t port, bool reuse);

// Binds to `port` of the first 127.0.0.N, N from 2 up, where it is free,
// so parallel test processes each get an address of their own for a fixed
// port. Returns the descriptor and sets `address`; -1 with errno set when
// binding is refused (EACCES: the port needs privileges) or every address
// is taken (EADDRINUSE).
int BindFirstFreeLoopback(std::uint16_t port, bool reuse, std::string& address);

// The local port `fd` is bound to.
std::uint16_t BoundPort(int fd);

class TFakeServerCore {
 public:
  enum class TWait { kReady, kTimedOut, kStopped };

  TFakeServerCore();
  ~TFakeServerCore();
  TFakeServerCore(const TFakeServerCore&) = delete;
  TFakeServerCore& operator=(const TFakeServerCore&) = delete;

  // Listens on `address` at `port` (0: a port the system picks). Returns 0,
  // or the errno of the call that failed.
  int Listen(const std::string& address, std::uint16_t port);
  // Listens on `port` of the first free 127.0.0.N (BindFirstFreeLoopback).
  int ListenOnFreeAddress(std::uint16_t port);
  const std::string& Address() const { return address_; }
  std::uint16_t Port() const { return port_; }
  // The listening socket, for options its connections inherit.
  int ListenFd() const { return listen_fd_; }

  // Runs `serve` on the server's thread.
  void Start(std::function<void()> serve);
  // Wakes the thread out of its wait, joins it and closes the listening
  // socket, so later connects are refused. Harmless when not started or
  // stopped already.
  void Stop();
  bool Stopping() const { return stopping_.load(); }

  // Waits for the next client; its descriptor (TCP_NODELAY set), or -1
  // when stopped or the accept failed.
  int Accept();
  // Waits up to `milliseconds` (-1: without limit) until `fd` is ready for
  // `events` or has been hung up; fd -1 waits for the time or the stop
  // only. With `heed_stop` false a stop does not end the wait.
  TWait WaitFor(int fd, short events, int milliseconds, bool heed_stop = true);
  // Sends all of `bytes`; false when stopped or the send failed (errno set).
  bool SendAll(int fd, std::string_view bytes);

  // One receive appended to `into`: the number of bytes, 0 when the client
  // closed, -1 when the receive failed (errno set).
  static long Receive(int fd, std::string& into);
  // Closes the client's socket; `reset` aborts the connection (SO_LINGER 0),
  // so the client sees a reset instead of an orderly close.
  static void Close(int fd, bool reset);

 private:
  int listen_fd_ = -1;
  int wake_[2] = {-1, -1};
  std::string address_;
  std::uint16_t port_ = 0;
  std::thread thread_;
  std::atomic<bool> stopping_{false};
};
