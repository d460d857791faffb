#pragma once

#include <cstdint>
#include <optional>

#include "pop3/command_window.h"

// The commands a mode's loop will send, in its order, for a session that
// sends them ahead. A deletion is planned only once its message reached
// standard output; with deletions, the next message's fetch waits behind
// it, so a refused deletion is known before the next message is printed.
class TFetchPlan {
 public:
  // Nothing planned.
  TFetchPlan() = default;
  // `verb` for 1, 2, ... `count`.
  static TFetchPlan Ascending(TPop3Verb verb, std::int32_t count);
  // "RETR" for `count` down to 1, each followed by its "DELE" when
  // `deletes`.
  static TFetchPlan WholeMessages(std::int32_t count, bool deletes);

  std::optional<TPop3Step> Next();
  // Message `number` was printed and flushed: its deletion may go.
  void Printed(std::int32_t number);

 private:
  TPop3Verb verb_ = TPop3Verb::Retr;
  std::int32_t next_ = 1;  // the next number to fetch; none when past last_
  std::int32_t last_ = 0;
  std::int32_t step_ = 1;
  bool deletes_ = false;
  bool fetch_open_ = true;       // with deletions: the next fetch may go
  std::int32_t deletable_ = 0;  // printed, its deletion not yet planned
};
