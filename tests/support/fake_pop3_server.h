#pragma once

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/fake_pop3_mailbox.h"
#include "tests/support/unanswered_listener.h"

// A POP3 server on 127.0.0.N port 110, run by a thread of the test process,
// answering from a TMailbox unless a command's reaction is scripted.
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
  // early.
  void UseSmallBuffers() { small_buffers_ = true; }

  // Binds the first free 127.0.0.N:110, N from 2 up, and starts serving.
  void Start();
  // Lets the client finish (it normally has exited already), then joins the
  // thread. Called by the destructor too.
  void Stop();

  const std::string& Address() const { return address_; }
  // Every line received over all connections, each with its line end
  // exactly as sent. Stops the server first so nothing is still in flight.
  std::vector<std::string> Received();
  // The lines that arrived in one read behind a line not yet answered:
  // sent before the reply to an earlier command, so surely sent ahead.
  std::vector<std::string> ReceivedAhead();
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
  std::string address_;
  int listen_fd_ = -1;
  int wake_[2] = {-1, -1};
  std::thread thread_;
  std::atomic<bool> stopping_{false};
  std::mutex mutex_;
  std::vector<std::string> received_;
  std::vector<std::string> received_ahead_;
  int connections_ = 0;
  bool small_buffers_ = false;
};

// Holds 127.0.0.N:110 bound but not listening, so a connection to it is
// refused, and no other test takes the address meanwhile.
class TRefusingAddress {
 public:
  TRefusingAddress();
  ~TRefusingAddress();
  TRefusingAddress(const TRefusingAddress&) = delete;
  TRefusingAddress& operator=(const TRefusingAddress&) = delete;
  const std::string& Address() const { return address_; }

 private:
  int fd_ = -1;
  std::string address_;
};

// Holds 127.0.0.N:110 as a listener whose queue is full, so a connect to it
// is never answered and waits as for a lost host.
class TUnansweredAddress {
 public:
  TUnansweredAddress();
  TUnansweredAddress(const TUnansweredAddress&) = delete;
  TUnansweredAddress& operator=(const TUnansweredAddress&) = delete;
  const std::string& Address() const { return address_; }

 private:
  std::string address_;
  std::unique_ptr<TUnansweredListener> listener_;
};
