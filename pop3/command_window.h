#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>

// The per-message commands a run sends in its loops.
enum class TPop3Verb { Retr, Top, List, Dele };

struct TPop3Step {
  TPop3Verb verb;
  std::int32_t number;
};

// The command line of a step, without its line end: "RETR 5", "TOP 5 0",
// "LIST 5", "DELE 5".
std::string CommandText(TPop3Step step);

// The run's next step, asked for only when there is room to send it; none
// while the run cannot yet tell (a deletion waits for its message's print).
using TStepSource = std::function<std::optional<TPop3Step>()>;

// The commands sent ahead of their replies. What is in flight stays within
// a budget of commands and bytes; the bytes stay below the sending buffer a
// system gives a new connection (16 KiB on Linux), so writing them never
// waits for a server that is busy writing replies nobody reads yet. The
// count lets a whole mailbox of a few thousand messages be asked for within
// about one round trip.
class TCommandWindow {
 public:
  static constexpr std::size_t kMaxCommands = 1024;
  static constexpr std::size_t kMaxBytes = 8192;

  void SetSource(TStepSource source);
  // Forgets everything in flight and the source.
  void Clear();
  // The lines (with CR LF) to write now to fill the window up to the
  // budget; they count as in flight from here on.
  std::string Fill();
  // The reply now due is the one to `command`: true when it is the oldest
  // in flight, which leaves the window; false when nothing is in flight.
  // Raises when another command is due, as its reply would be misread.
  bool Take(const std::string& command);
  // The last `count` commands of Fill never reached the server whole.
  void DropNewest(std::size_t count);
  std::size_t InFlight() const { return in_flight_.size(); }

 private:
  TStepSource source_;
  std::optional<TPop3Step> waiting_;  // asked for, but over the budget
  std::deque<std::string> in_flight_;
  std::size_t bytes_ = 0;
};
