/*
 * Simulates a POP3 mailbox's answers one command line at a time over a TMailboxState. Restart
 * clears the login and takes the APOP timestamp from the greeting. Answer turns each client line
 * into a TReaction: a reply line, raw multi-line text, or a close. Login goes through USER and
 * PASS, APOP, or AUTH with PLAIN, XOAUTH2 or OAUTHBEARER; pending_mechanism_ carries an AUTH
 * exchange's second step between calls. Message commands need a login and read the mailbox's
 * messages and the deleted_ flags. Base64 and MD5 come from OpenSSL.
 */
#include "tests/support/fake_pop3_mailbox.h"

#include <openssl/evp.h>

namespace {

// Splits at CR LF, and a trailing CR LF adds no empty line. So "a\r\nb\r\n" and "a\r\nb" both give
// "a" and "b", and an empty message gives no lines.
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
    // A line starting with "." gets another one, so ".x" goes out as "..x" and cannot be taken for
    // the closing "." line.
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
  // Allowing at most 9 digits keeps the value within int for stoi. Signs, spaces and empty text
  // give -1, while leading zeros pass, so "01" gives 1.
  if (s.empty() || s.size() > 9)
    return -1;
  for (char c : s) {
    if (c < '0' || c > '9')
      return -1;
  }
  return std::stoi(s);
}

// Base64 as the server decodes it, by OpenSSL rather than the program's
// own coder; "\x7f" stands for a text that is not base64.
std::string Decoded(const std::string& text) {
  if (text.size() % 4 != 0)
    return "\x7f";
  // EVP_DecodeBlock writes 3 bytes for each 4 characters and counts the padding as bytes, so one
  // byte is taken off for each trailing "=". For example, a 4-character text ending in "==" gives
  // n = 3 and keeps 1 byte.
  std::string bytes(text.size() / 4 * 3, '\0');
  const int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(bytes.data()),
                                reinterpret_cast<const unsigned char*>(text.data()),
                                static_cast<int>(text.size()));
  if (n < 0)
    return "\x7f";
  size_t padding = 0;
  for (size_t i = text.size(); i > 0 && text[i - 1] == '='; --i) ++padding;
  bytes.resize(static_cast<size_t>(n) - padding);
  return bytes;
}

std::string Md5Hex(const std::string& bytes) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  EVP_Digest(bytes.data(), bytes.size(), digest, &size, EVP_md5(), nullptr);
  // Lowercase hex, two digits for each digest byte, high nibble first.
  static const char kDigits[] = "0123456789abcdef";
  std::string hex;
  for (unsigned int i = 0; i < size; ++i) {
    hex += kDigits[digest[i] >> 4];
    hex += kDigits[digest[i] & 15];
  }
  return hex;
}

// RFC 2449's limit on a command line, CR LF included; a server as strict
// as some providers refuses a longer one.
constexpr size_t kMaxCommandOctets = 255;

// The error challenge of the bearer mechanisms: {"status":"401",...}.
const char kErrorChallenge[] =
    "+ eyJzdGF0dXMiOiI0MDEiLCJzY2hlbWVzIjoiYmVhcmVyIn0=";

}  // namespace

void TMailboxState::Restart(const std::string& greeting) {
  user_.clear();
  logged_in_ = false;
  pending_mechanism_.clear();
  failed_exchange_ = false;
  const size_t open = greeting.find('<');
  // The timestamp runs from the first '<' to the next '>' after it, brackets included. Without a
  // '<', the search from npos also gives npos, and the empty timestamp makes APOP refused.
  const size_t close = greeting.find('>', open);
  timestamp_ = open == std::string::npos || close == std::string::npos
                   ? ""
                   : greeting.substr(open, close - open + 1);
}

TReaction TMailboxState::LoggedIn(bool accepted) {
  logged_in_ = accepted;
  return TReaction::Reply(accepted ? "+OK logged in"
                                   : "-ERR authentication failed");
}

TReaction TMailboxState::Authenticate(const std::string& mechanism,
                                      const std::string& response) {
  const std::string bytes = Decoded(response);
  // The bearer part shared by both token mechanisms, built from the mailbox's token.
  const std::string bearer = "\x01" "auth=Bearer " + mailbox_.token + "\x01\x01";
  if (mechanism == "PLAIN") {
    // PLAIN wants NUL, user, NUL, password, with an empty authorization identity. A mismatch is
    // refused at once, with no challenge.
    return LoggedIn(bytes == std::string(1, '\0') + mailbox_.user + '\0' +
                                 mailbox_.password);
  }
  // XOAUTH2 wants "user=" and the name; OAUTHBEARER wants the "n,a=" header, the name and a comma.
  // Both then need the bearer part, and the name is compared as stored.
  const std::string expected =
      mechanism == "XOAUTH2" ? "user=" + mailbox_.user + bearer
                             : "n,a=" + mailbox_.user + "," + bearer;
  if (bytes == expected)
    return LoggedIn(true);
  // A wrong token response gets the error challenge. The client's next line, whatever it is, is
  // then refused by Answer.
  failed_exchange_ = true;
  pending_mechanism_ = mechanism;
  return TReaction::Reply(kErrorChallenge);
}

TReaction TMailboxState::Apop(const std::string& arg) const {
  const size_t space = arg.find(' ');
  if (timestamp_.empty() || space == std::string::npos)
    return TReaction::Reply("-ERR APOP not offered");
  // The digest must be the lowercase-hex MD5 of the timestamp, brackets and all, followed by the
  // password.
  const bool accepted =
      arg.substr(0, space) == mailbox_.user &&
      arg.substr(space + 1) == Md5Hex(timestamp_ + mailbox_.password);
  return TReaction::Reply(accepted ? "+OK logged in"
                                   : "-ERR authentication failed");
}

// Counting the CR LF the client sent, a 253-character command passes and a 254-character one is
// refused. The length check runs before the verb is read, so even QUIT is refused when too long.
TReaction TMailboxState::Answer(const std::string& command) {
  // The limit is the command's; a response in a login's second step may be
  // as long as it needs.
  if (pending_mechanism_.empty() && command.size() + 2 > kMaxCommandOctets)
    return TReaction::Reply("-ERR line too long");
  if (!pending_mechanism_.empty()) {
    const std::string mechanism = pending_mechanism_;
    pending_mechanism_.clear();
    // A client's "*" cancels the exchange and gets the same refusal.
    if (failed_exchange_ || command == "*") {
      failed_exchange_ = false;
      return TReaction::Reply("-ERR authentication failed");
    }
    return Authenticate(mechanism, command);
  }
  size_t space = command.find(' ');
  // The verb matches in any case; the argument is kept as sent.
  std::string verb = Upper(command.substr(0, space));
  std::string arg = space == std::string::npos ? "" : command.substr(space + 1);
  if (verb == "QUIT")
    return TReaction::Close("+OK bye\r\n");
  if (verb == "AUTH") {
    const size_t at = arg.find(' ');
    const std::string mechanism = Upper(arg.substr(0, at));
    if (mechanism != "PLAIN" && mechanism != "XOAUTH2" &&
        mechanism != "OAUTHBEARER") {
      return TReaction::Reply("-ERR unsupported mechanism");
    }
    // An initial response on the AUTH line is checked at once. Without one, the "+ " prompt asks
    // for it on the next line.
    if (at != std::string::npos)
      return Authenticate(mechanism, arg.substr(at + 1));
    pending_mechanism_ = mechanism;
    return TReaction::Reply("+ ");
  }
  if (verb == "APOP") {
    TReaction reaction = Apop(arg);
    // APOP logs in only when its reply starts with "+OK".
    logged_in_ = reaction.text.rfind("+OK", 0) == 0;
    return reaction;
  }
  if (verb == "USER") {
    user_ = arg;
    return TReaction::Reply("+OK");
  }
  if (verb == "PASS") {
    // Compared with the name from the last USER; a PASS without USER compares an empty name and
    // fails.
    logged_in_ = user_ == mailbox_.user && arg == mailbox_.password;
    return TReaction::Reply(logged_in_ ? "+OK logged in"
                                       : "-ERR invalid password");
  }
  if (!logged_in_)
    return TReaction::Reply("-ERR not logged in");
  if (verb == "NOOP")
    return TReaction::Reply("+OK");
  // Without capabilities, CAPA falls through to the unknown-command reply.
  if (verb == "CAPA" && !mailbox_.capabilities.empty())
    return TReaction::Raw("+OK\r\n" + Stuffed(mailbox_.capabilities));
  if (verb == "STAT") {
    size_t count = 0, total = 0;
    for (size_t i = 0; i < mailbox_.messages.size(); ++i) {
      // Deleted messages are left out of both the count and the octet total.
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
  // The range checks come first, so deleted_ is only indexed for a number in range.
  bool exists = n >= 1 && static_cast<size_t>(n) <= mailbox_.messages.size() &&
                !deleted_[n - 1];
  // An unknown verb is refused before its number matters, so it never gets "no such message".
  if (verb != "LIST" && verb != "TOP" && verb != "RETR" && verb != "DELE") {
    return TReaction::Reply("-ERR unknown command");
  }
  if (!exists)
    return TReaction::Reply("-ERR no such message");
  const std::string& raw = mailbox_.messages[n - 1];
  std::vector<std::string> lines = SplitLines(raw);
  if (verb == "LIST") {
    // The number is echoed as the client wrote it, so "LIST 01" answers with "01". The size is the
    // stored message's raw length, CR LF included.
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
  // The ++i steps past the empty line before the body lines are taken. For example, "A:
  // 1\r\n\r\nb1\r\nb2" with TOP 1 1 gives "A: 1", "" and "b1".
  for (++i; i < lines.size() && body_lines > 0; ++i, --body_lines) {
    top.push_back(lines[i]);
  }
  return TReaction::Raw("+OK\r\n" + Stuffed(top));
}
