#pragma once

#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// What the server does with one command line (or at the greeting): send
// `text` as is, then go on, close, reset, or go silent until stopped.
struct TReaction {
  enum TAfter { kContinue, kClose, kReset, kStall };
  std::string text;
  TAfter after = kContinue;

  static TReaction Reply(std::string line) {
    return {std::move(line) + "\r\n", kContinue};
  }
  static TReaction Raw(std::string bytes) { return {std::move(bytes), kContinue}; }
  static TReaction Close(std::string bytes = {}) { return {std::move(bytes), kClose}; }
  static TReaction Reset(std::string bytes = {}) { return {std::move(bytes), kReset}; }
  static TReaction Stall(std::string bytes = {}) { return {std::move(bytes), kStall}; }
};

// A mailbox behind a POP3 server on 127.0.0.N port 110, run by a thread of
// the test process. Messages are given as the raw bytes a client should end
// up with (lines ending in CR LF); the server dot-stuffs them on the wire.
struct TMailbox {
  std::string user = "user";
  std::string password = "secret";
  std::vector<std::string> messages;
};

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
  void DelayBefore(const std::string& command, int ms) { delays_[command] = ms; }

  // Binds the first free 127.0.0.N:110, N from 2 up, and starts serving.
  void Start();
  // Lets the client finish (it normally has exited already), then joins the
  // thread. Called by the destructor too.
  void Stop();

  const std::string& Address() const { return address_; }
  // Every line received over all connections, each with its line end
  // exactly as sent. Stops the server first so nothing is still in flight.
  std::vector<std::string> Received();
  int Connections();

 private:
  void Serve();
  void Session(int fd);
  bool Perform(int fd, const TReaction& reaction);
  bool Stall(int fd);
  bool ReadLines(int fd, std::string& pending, std::vector<std::string>& lines);
  TReaction Answer(const std::string& command);

  TMailbox mailbox_;
  std::vector<bool> deleted_;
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
  int connections_ = 0;
  std::string user_;
  bool logged_in_ = false;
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
