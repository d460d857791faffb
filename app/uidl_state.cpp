/*
 * Builds the text of a UIDL state file and reads it back into a map from message id to size.
 * UidlAccountLine makes the first line, UidlRecordLine one record, and UidlFileText joins an
 * account line with a record for each message. Parse clears the state, checks that the first line
 * carries the magic prefix and matches the expected account line, then passes each record to Add.
 * Knows and Add work on what Parse filled in, and Records counts every Add, including those made
 * by Parse.
 */
#include "app/uidl_state.h"

#include "pop3/listing.h"

namespace {

constexpr std::string_view kMagic = "VELDIN-UIDL ";
// More digits than this could overflow the size.
constexpr std::size_t kMaxSizeDigits = 18;

// Takes only 1 to 18 plain digits, with no sign or blanks, and leading zeros are allowed, so "007"
// gives 7.
bool ParseSize(std::string_view text, std::int64_t& size) {
  if (text.empty() || text.size() > kMaxSizeDigits) {
    return false;
  }
  size = 0;
  for (char c : text) {
    if (c < '0' || c > '9') {
      return false;
    }
    size = size * 10 + (c - '0');
  }
  return true;
}

}  // namespace

// The parts are joined by single spaces after the prefix, so host "h", port 110 and user "u" give
// the prefix then "h 110 u", with no line end.
std::string UidlAccountLine(std::string_view host, std::int32_t port,
                            std::string_view user) {
  std::string line(kMagic);
  line += host;
  line += ' ';
  line += std::to_string(port);
  line += ' ';
  line += user;
  return line;
}

std::string UidlRecordLine(std::string_view uid, std::int64_t size) {
  // For uid "abc" and size 512 this gives "abc 512" and CR LF.
  return std::string(uid) + ' ' + std::to_string(size) + "\r\n";
}

std::string UidlFileText(std::string_view account_line,
                         const std::vector<TServerMessage>& messages) {
  std::string text(account_line);
  text += "\r\n";
  for (const TServerMessage& message : messages) {
    text += UidlRecordLine(message.uid, message.size);
  }
  return text;
}

TUidlState::TParse TUidlState::Parse(std::string_view text,
                                     std::string_view account_line) {
  // Each call starts from nothing. On kMalformed or kOtherAccount, whatever records came before
  // the bad line stay in the state.
  known_.clear();
  records_ = 0;
  torn_ = false;
  bool first = true;
  // Empty text skips the loop and gives kOk with no records, so the account line is checked only
  // once a whole line exists.
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    if (end == std::string_view::npos) {
      torn_ = true;
      // A torn account line is not a file this program wrote: it writes
      // that line only by replacing the whole file.
      return first ? TParse::kMalformed : TParse::kOk;
    }
    std::string_view line = text.substr(0, end);
    text.remove_prefix(end + 1);
    if (!line.empty() && line.back() == '\r') {
      line.remove_suffix(1);
    }
    if (first) {
      first = false;
      // A first line without the prefix is kMalformed. One with the prefix but for another host,
      // port or user is kOtherAccount.
      if (line.substr(0, kMagic.size()) != kMagic) {
        return TParse::kMalformed;
      }
      if (line != account_line) {
        return TParse::kOtherAccount;
      }
      continue;
    }
    // The id ends at the first space, and everything after it must be digits, so "abc 12 x" is
    // malformed.
    const std::size_t space = line.find(' ');
    std::int64_t size = 0;
    if (space == std::string_view::npos ||
        !IsUniqueId(line.substr(0, space)) ||
        !ParseSize(line.substr(space + 1), size)) {
      return TParse::kMalformed;
    }
    // A repeated id overwrites the stored size but still raises the record count.
    Add(std::string(line.substr(0, space)), size);
  }
  return TParse::kOk;
}

bool TUidlState::Knows(const std::string& uid, std::int64_t size) const {
  const auto found = known_.find(uid);
  // The id must be present and its size must match: an id stored with 100 and asked with 200 is
  // unknown.
  return found != known_.end() && found->second == size;
}

void TUidlState::Add(const std::string& uid, std::int64_t size) {
  known_[uid] = size;
  ++records_;
}
