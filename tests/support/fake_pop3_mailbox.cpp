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
  if (verb == "QUIT")
    return TReaction::Close("+OK bye\r\n");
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
      if (deleted_[i])
        continue;
      ++count;
      total += mailbox_.messages[i].size();
    }
    return TReaction::Reply("+OK " + std::to_string(count) + " " +
                            std::to_string(total));
  }
  std::string number_text = arg.substr(0, arg.find(' '));
  int n = ParseNumber(number_text);
  bool exists = n >= 1 && static_cast<size_t>(n) <= mailbox_.messages.size() &&
                !deleted_[n - 1];
  if (verb != "LIST" && verb != "TOP" && verb != "RETR" && verb != "DELE") {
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
  if (verb == "DELE") {
    deleted_[n - 1] = true;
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
