#include "tests/support/fake_pop3_mailbox.h"

namespace {

std::vector<std::string> SplitLines(const std::string& raw) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < raw.size()) {
    size_t end = raw.find("\r\n", start);
    if (end == std::string::npos) {
      lines.push_back(raw.substr(start));
      break;
    }
    lines.push_back(raw.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

// The multi-line answer form: dot-stuffed lines, then the "." line.
std::string Stuffed(const std::vector<std::string>& lines) {
  std::string out;
  for (const auto& line : lines) {
    if (!line.empty() && line[0] == '.')
      out += '.';
    out += line + "\r\n";
  }
  return out + ".\r\n";
}

std::string Upper(std::string s) {
  for (char& c : s) {
    if (c >= 'a' && c <= 'z')
      c = static_cast<char>(c - 'a' + 'A');
  }
  return s;
}

// Strict decimal, as a server checks a message number; -1 when malformed.
int ParseNumber(const std::string& s) {
  if (s.empty() || s.size() > 9)
    return -1;
  for (char c : s) {
    if (c < '0' || c > '9')
      return -1;
  }
  return std::stoi(s);
}

}  // namespace

TReaction TMailboxState::Answer(const std::string& command) {
  size_t space = command.find(' ');
  std::string verb = Upper(command.substr(0, space));
  std::string arg = space == std::string::npos ? "" : command.substr(space + 1);
  if (verb == "QUIT") {
    if (logged_in_) {
      for (size_t i = 0; i < pending_.size(); ++i) {
        deleted_[i] = deleted_[i] || pending_[i];
      }
    }
    return TReaction::Close("+OK bye\r\n");
  }
  if (verb == "USER") {
    user_ = arg;
    return TReaction::Reply("+OK");
  }
  if (verb == "PASS") {
    logged_in_ = user_ == mailbox_.user && arg == mailbox_.password;
    return TReaction::Reply(logged_in_ ? "+OK logged in"
                                       : "-ERR invalid password");
  }
  if (!logged_in_)
    return TReaction::Reply("-ERR not logged in");
  if (verb == "NOOP")
    return TReaction::Reply("+OK");
  if (verb == "CAPA" && !mailbox_.capabilities.empty())
    return TReaction::Raw("+OK\r\n" + Stuffed(mailbox_.capabilities));
  if (verb == "STAT") {
    size_t count = 0, total = 0;
    for (size_t i = 0; i < mailbox_.messages.size(); ++i) {
      if (Gone(i))
        continue;
      ++count;
      total += mailbox_.messages[i].size();
    }
    return TReaction::Reply("+OK " + std::to_string(count) + " " +
                            std::to_string(total));
  }
  if ((verb == "UIDL" || verb == "LIST") && arg.empty())
    return Listing(verb == "UIDL");
  std::string number_text = arg.substr(0, arg.find(' '));
  int n = ParseNumber(number_text);
  bool exists = n >= 1 && static_cast<size_t>(n) <= mailbox_.messages.size() &&
                !Gone(n - 1);
  if (verb != "LIST" && verb != "TOP" && verb != "RETR" && verb != "DELE" &&
      verb != "UIDL") {
    return TReaction::Reply("-ERR unknown command");
  }
  if (!exists)
    return TReaction::Reply("-ERR no such message");
  const std::string& raw = mailbox_.messages[n - 1];
  std::vector<std::string> lines = SplitLines(raw);
  if (verb == "LIST") {
    return TReaction::Reply("+OK " + number_text + " " +
                            std::to_string(raw.size()));
  }
  if (verb == "UIDL")
    return TReaction::Reply("+OK " + number_text + " " + mailbox_.uids[n - 1]);
  if (verb == "DELE") {
    (mailbox_.deletions_at_quit ? pending_ : deleted_)[n - 1] = true;
    return TReaction::Reply("+OK deleted");
  }
  if (verb == "RETR") {
    return TReaction::Raw("+OK " + std::to_string(raw.size()) + " octets\r\n" +
                          Stuffed(lines));
  }
  // TOP n k: the header, the empty line after it, then k body lines. A
  // message that is only a header block has no empty line to send.
  size_t count_at = arg.find(' ');
  int body_lines = count_at == std::string::npos
                       ? -1
                       : ParseNumber(arg.substr(count_at + 1));
  if (body_lines < 0)
    return TReaction::Reply("-ERR bad line count");
  std::vector<std::string> top;
  size_t i = 0;
  while (i < lines.size() && !lines[i].empty()) top.push_back(lines[i++]);
  if (i < lines.size())
    top.push_back("");
  for (++i; i < lines.size() && body_lines > 0; ++i, --body_lines) {
    top.push_back(lines[i]);
  }
  return TReaction::Raw("+OK\r\n" + Stuffed(top));
}

TReaction TMailboxState::Listing(bool ids) const {
  std::string text = "+OK\r\n";
  for (size_t i = 0; i < mailbox_.messages.size(); ++i) {
    if (Gone(i))
      continue;
    text += std::to_string(i + 1) + " " +
            (ids ? mailbox_.uids[i]
                 : std::to_string(mailbox_.messages[i].size())) +
            "\r\n";
  }
  return TReaction::Raw(text + ".\r\n");
}

void TMailboxState::Restart() {
  user_.clear();
  logged_in_ = false;
  mailbox_ = Remaining();
  deleted_.assign(mailbox_.messages.size(), false);
  pending_.assign(mailbox_.messages.size(), false);
}

TMailbox TMailboxState::Remaining() const {
  TMailbox next = mailbox_;
  next.messages.clear();
  next.uids.clear();
  for (size_t i = 0; i < mailbox_.messages.size(); ++i) {
    if (deleted_[i])
      continue;
    next.messages.push_back(mailbox_.messages[i]);
    next.uids.push_back(mailbox_.uids[i]);
  }
  return next;
}
