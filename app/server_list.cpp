/*
 * Asks the server for its UIDL and LIST listings and joins them into one list of messages numbered
 * from 1, each listing first checked against the expected count.
 */
#include "app/server_list.h"

#include <string>

#include "pop3/listing.h"

TServerListResult ReadServerList(TIdPOP3& client, std::int32_t count,
                                 std::vector<TServerMessage>& messages) {
  // Emptied first, so any early return leaves `messages` empty.
  messages.clear();
  TStringList lines;
  if (!client.FetchUniqueIdList(lines)) {
    return TServerListResult::kUidlRefused;
  }
  std::vector<std::string> uids;
  if (!ParseUniqueIdList(lines, count, uids)) {
    return TServerListResult::kMismatch;
  }
  // The same line list is reused for the size listing, so the id lines are cleared first.
  lines.Clear();
  std::vector<std::int64_t> sizes;
  if (!client.FetchSizeList(lines) || !ParseSizeList(lines, count, sizes)) {
    return TServerListResult::kMismatch;
  }
  for (std::size_t i = 0; i < uids.size(); ++i) {
    messages.push_back(
        {static_cast<std::int32_t>(i + 1), std::move(uids[i]), sizes[i]});
  }
  return TServerListResult::kOk;
}
