#pragma once

#include <string>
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
  static TReaction Raw(std::string bytes) {
    return {std::move(bytes), kContinue};
  }
  static TReaction Close(std::string bytes = {}) {
    return {std::move(bytes), kClose};
  }
  static TReaction Reset(std::string bytes = {}) {
    return {std::move(bytes), kReset};
  }
  static TReaction Stall(std::string bytes = {}) {
    return {std::move(bytes), kStall};
  }
};

// A mailbox behind the fake POP3 server. Messages are given as the raw
// bytes a client should end up with (lines ending in CR LF); the answers
// dot-stuff them on the wire.
// The login takes USER/PASS or APOP with the password, SASL PLAIN with the
// password, XOAUTH2 and OAUTHBEARER with the access token; a refused token
// gets the error challenge first.
struct TMailbox {
  std::string user = "user";
  std::string password = "secret";
  std::string token = "access-token";
  std::vector<std::string> messages;
  // The lines of the answer to "CAPA"; none: "CAPA" is an unknown command.
  std::vector<std::string> capabilities;
};

// One session's view of the mailbox: the login and the deletions so far,
// and the generic answer to each command.
class TMailboxState {
 public:
  explicit TMailboxState(TMailbox mailbox)
      : mailbox_(std::move(mailbox)),
        deleted_(mailbox_.messages.size(), false) {}

  // A new connection, greeted with `greeting`: logged out again.
  void Restart(const std::string& greeting);
  // `command` is the line without its line end.
  TReaction Answer(const std::string& command);

 private:
  TReaction Authenticate(const std::string& mechanism,
                         const std::string& response);
  TReaction Apop(const std::string& arg) const;
  TReaction LoggedIn(bool accepted);

  TMailbox mailbox_;
  std::vector<bool> deleted_;
  std::string user_;
  bool logged_in_ = false;
  std::string timestamp_;  // the greeting's "<...>", for APOP
  // The SASL mechanism waiting for the client's next line, and whether
  // that line only ends a failed exchange.
  std::string pending_mechanism_;
  bool failed_exchange_ = false;
};
