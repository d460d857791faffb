#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "tests/support/fake_pop3_mailbox.h"
#include "tests/support/fake_server_core.h"
#include "tests/support/unanswered_listener.h"

// The port a POP3 client takes when given none.
inline constexpr std::uint16_t kStandardPop3Port = 110;

// A POP3 server on 127.0.0.1 at a port the system picks, run by a thread of
// the test process, answering from a TMailbox unless a command's reaction
// is scripted. The client is given Address() and Port(); a test of the
// default port starts it with StartOnStandardPort instead.
class TFakePop3Server {
 public:
  explicit TFakePop3Server(TMailbox mailbox);
  ~TFakePop3Server();
  TFakePop3Server(const TFakePop3Server&) = delete;
  TFakePop3Server& operator=(const TFakePop3Server&) = delete;

  // Faults; set them before Start. `command` is the exact line the client
  // sends, without its line end ("RETR 2", "STAT", "DELE 1"). The reaction
  // replaces the reply only: the login and deletion state still change as
  // the command would change them.
  void SetGreeting(TReaction greeting) { greeting_ = std::move(greeting); }
  void On(const std::string& command, TReaction reaction) {
    reactions_[command] = std::move(reaction);
  }
  // Waits `ms` milliseconds before answering `command`, whatever the answer.
  void DelayBefore(const std::string& command, int ms) {
    delays_[command] = ms;
  }

  // Gives the connection the smallest receiving buffer and segments the
  // system allows, so a client that writes much without reading blocks
  // early. Set before Start.
  void UseSmallBuffers() { small_buffers_ = true; }

  // Listens on 127.0.0.1 at a free port and starts serving.
  void Start();
  // Listens on the first 127.0.0.N (N from 2 up) where port 110 is free and
  // starts serving; false, and nothing started, when this process may not
  // bind port 110 (not root).
  [[nodiscard]] bool StartOnStandardPort();
  // Lets the client finish (it normally has exited already), then joins the
  // thread. Called by the destructor too.
  void Stop();

  const std::string& Address() const { return core_.Address(); }
  std::uint16_t Port() const { return core_.Port(); }
  // Every line received over all connections, each with its line end
  // exactly as sent. Stops the server first so nothing is still in flight.
  std::vector<std::string> Received();
  // The lines that arrived in one read behind a line not yet answered:
  // sent before the reply to an earlier command, so surely sent ahead.
  std::vector<std::string> ReceivedAhead();
  // True once `line` (given without its line end) has arrived; unlike
  // Received() it leaves the server running.
  bool HasReceived(const std::string& line);
  int Connections();

 private:
  void Serve();
  void Session(int fd);
  bool Perform(int fd, const TReaction& reaction);
  bool Stall(int fd);
  bool ReadLines(int fd, std::string& pending, std::vector<std::string>& lines);

  TMailboxState mailbox_;
  TReaction greeting_ = TReaction::Reply("+OK ready");
  std::map<std::string, TReaction> reactions_;
  std::map<std::string, int> delays_;
  TFakeServerCore core_;
  std::mutex mutex_;
  std::vector<std::string> received_;
  std::vector<std::string> received_ahead_;
  int connections_ = 0;
  bool small_buffers_ = false;
};

// Holds a loopback port bound but not listening, so a connection to it is
// refused, and no other socket takes the port meanwhile: 127.0.0.1 at a
// port the system picks, or `port` of the first 127.0.0.N (N from 2 up)
// where it is free, beside a server on that port of 127.0.0.1.
class TRefusingAddress {
 public:
  TRefusingAddress();
  explicit TRefusingAddress(std::uint16_t port);
  ~TRefusingAddress();
  TRefusingAddress(const TRefusingAddress&) = delete;
  TRefusingAddress& operator=(const TRefusingAddress&) = delete;
  const std::string& Address() const { return address_; }
  std::uint16_t Port() const { return port_; }

 private:
  int fd_ = -1;
  std::string address_;
  std::uint16_t port_ = 0;
};

// Holds a loopback port as a listener whose queue is full, so a connect to
// it is never answered and waits as for a lost host.
class TUnansweredAddress {
 public:
  TUnansweredAddress();
  TUnansweredAddress(const TUnansweredAddress&) = delete;
  TUnansweredAddress& operator=(const TUnansweredAddress&) = delete;
  const std::string& Address() const { return address_; }
  std::uint16_t Port() const { return port_; }

 private:
  std::string address_ = "127.0.0.1";
  std::uint16_t port_ = 0;
  std::unique_ptr<TUnansweredListener> listener_;
};
