/*
 * Keeps POP3 commands pipelined: Fill pulls steps from the source until the command or byte budget
 * is reached, Take retires the oldest command as its reply arrives, and DropNewest takes back
 * commands that were not fully sent.
 */
#include "pop3/command_window.h"

#include <stdexcept>

std::string CommandText(TPop3Step step) {
  const std::string number = std::to_string(step.number);
  switch (step.verb) {
    case TPop3Verb::Retr:
      return "RETR " + number;
    case TPop3Verb::Top:
      return "TOP " + number + " 0";
    case TPop3Verb::List:
      return "LIST " + number;
    case TPop3Verb::Dele:
      return "DELE " + number;
  }
  return std::string();
}

void TCommandWindow::SetSource(TStepSource source) {
  source_ = std::move(source);
}

void TCommandWindow::Clear() {
  source_ = nullptr;
  waiting_.reset();
  in_flight_.clear();
  bytes_ = 0;
}

std::string TCommandWindow::Fill() {
  std::string lines;
  while (source_ && in_flight_.size() < kMaxCommands) {
    // A step refused for lack of room is kept in `waiting_`, so the source is never asked twice
    // for the same step.
    if (!waiting_) {
      waiting_ = source_();
      if (!waiting_)
        break;
    }
    std::string line = CommandText(*waiting_) + "\r\n";
    if (bytes_ + line.size() > kMaxBytes)
      break;
    waiting_.reset();
    lines += line;
    bytes_ += line.size();
    in_flight_.push_back(std::move(line));
  }
  return lines;
}

bool TCommandWindow::Take(const std::string& command) {
  if (in_flight_.empty())
    return false;
  const std::string& oldest = in_flight_.front();
  // Every in-flight line ends in CR LF, so its size minus two is the bare command: "DELE 5\r\n"
  // matches only "DELE 5".
  if (oldest.compare(0, oldest.size() - 2, command) != 0 ||
      oldest.size() != command.size() + 2) {
    throw std::logic_error("reply expected for " + oldest + ", not " +
                           command);
  }
  bytes_ -= oldest.size();
  in_flight_.pop_front();
  return true;
}

void TCommandWindow::DropNewest(std::size_t count) {
  for (; count > 0 && !in_flight_.empty(); --count) {
    bytes_ -= in_flight_.back().size();
    in_flight_.pop_back();
  }
}
