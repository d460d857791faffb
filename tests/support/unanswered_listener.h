#pragma once

#include <netinet/in.h>

#include <vector>

// A loopback listener that leaves every connect to it unanswered: its queue
// is shrunk to one place and filled, so the system drops the SYNs that come
// after and a connect waits as for a lost host.
class TUnansweredListener {
 public:
  // Listens on 127.0.0.1 at a port the system picks.
  TUnansweredListener();
  // Listens with `fd`, already bound to a loopback address; takes it over.
  explicit TUnansweredListener(int fd);
  ~TUnansweredListener();
  TUnansweredListener(const TUnansweredListener&) = delete;
  TUnansweredListener& operator=(const TUnansweredListener&) = delete;

  int Port() const { return ntohs(address_.sin_port); }

 private:
  void Fill();
  void CloseAll();

  int fd_ = -1;
  sockaddr_in address_{};
  std::vector<int> fillers_;
};
