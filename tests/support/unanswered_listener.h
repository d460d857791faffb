#pragma once

#include <netinet/in.h>

#include <vector>

// Turns a bound socket into a listener that leaves every further connect
// unanswered: its queue is shrunk to one place and filled, so the system
// drops the SYNs that come after and a connect waits as for a lost host.
// Everything stays on loopback.
class TUnansweredListener {
 public:
  // `fd` is bound to `address`; it stays the caller's to close.
  TUnansweredListener(int fd, const sockaddr_in& address);
  ~TUnansweredListener();
  TUnansweredListener(const TUnansweredListener&) = delete;
  TUnansweredListener& operator=(const TUnansweredListener&) = delete;

 private:
  void Fill(int fd, const sockaddr_in& address);
  void CloseFillers();

  std::vector<int> fillers_;
};
