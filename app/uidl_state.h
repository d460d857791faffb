#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// One message as the server lists it: its number in this session, its
// unique id and its size in bytes.
struct TServerMessage {
  std::int32_t number = 0;
  std::string uid;
  std::int64_t size = 0;
};

// The text of a UIDL file. The first line names the account; every other
// line is one message already printed: its id, a space, its size. Lines end
// in CR LF (a bare LF is read too).

// The first line for an account. The user name is no secret; no password is
// ever part of the file.
std::string UidlAccountLine(std::string_view host, std::int32_t port,
                            std::string_view user);
// One record, with its line end.
std::string UidlRecordLine(std::string_view uid, std::int64_t size);
// A whole file: the account line, then a record for each of `messages`.
std::string UidlFileText(std::string_view account_line,
                         const std::vector<TServerMessage>& messages);

// What a UIDL file says: the ids already printed, each with the size its
// message had. A server may hand an id out again for another message; the
// size tells the two apart.
class TUidlState {
 public:
  enum class TParse { kOk, kOtherAccount, kMalformed };

  // Reads a file's text; an empty text is an empty state. A last line
  // without its line end is a write cut short by a kill: it is left out and
  // Torn() tells so. A later record of an id replaces an earlier one.
  TParse Parse(std::string_view text, std::string_view account_line);

  bool Torn() const { return torn_; }
  // The number of records read and added, an id recorded twice counted
  // twice.
  std::size_t Records() const { return records_; }
  bool Knows(const std::string& uid, std::int64_t size) const;
  void Add(const std::string& uid, std::int64_t size);

 private:
  std::unordered_map<std::string, std::int64_t> known_;
  std::size_t records_ = 0;
  bool torn_ = false;
};
