/*
 * Parses POP3 listings of unique ids and of sizes into vectors indexed by message number minus
 * one. WalkListing requires exactly one line per message, with each number appearing once. It then
 * hands the text after the first space to a per-listing check. Any refusal fails the whole listing
 * and can leave the vector partly filled.
 */
#include "pop3/listing.h"

#include <unordered_set>

namespace {

constexpr std::size_t kMaxIdLength = 70;
// Eighteen decimal digits stay below 10^18, which a signed 64-bit value holds without overflow.
constexpr std::size_t kMaxDigits = 18;

// Decimal digits only, no sign, no blanks.
bool ParseDecimal(std::string_view text, std::int64_t& value) {
  if (text.empty() || text.size() > kMaxDigits) {
    return false;
  }
  value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') {
      return false;
    }
    value = value * 10 + (c - '0');
  }
  return true;
}

// Splits every line into its message number and the rest, and checks that
// the numbers are 1 to `count`, each once. `take(index, rest)` stores a
// value and may refuse it.
template <class Take>
bool WalkListing(const TStrings& lines, std::int32_t count, Take take) {
  // A count of zero or less expects no lines; since the counts agree, `seen` has exactly `count`
  // entries, and the range check keeps the index inside it.
  if (lines.Count() != (count > 0 ? count : 0)) {
    return false;
  }
  std::vector<bool> seen(static_cast<std::size_t>(lines.Count()), false);
  for (int i = 0; i < lines.Count(); ++i) {
    const std::string_view line = lines.Get(i);
    const std::size_t space = line.find(' ');
    std::int64_t number = 0;
    if (space == std::string_view::npos ||
        !ParseDecimal(line.substr(0, space), number) || number < 1 ||
        number > count || seen[static_cast<std::size_t>(number - 1)]) {
      return false;
    }
    seen[static_cast<std::size_t>(number - 1)] = true;
    if (!take(static_cast<std::size_t>(number - 1), line.substr(space + 1))) {
      return false;
    }
  }
  return true;
}

}  // namespace

bool IsUniqueId(std::string_view uid) {
  if (uid.empty() || uid.size() > kMaxIdLength) {
    return false;
  }
  for (char c : uid) {
    // Printable ASCII only, so spaces and control characters are refused.
    if (c < 0x21 || c > 0x7e) {
      return false;
    }
  }
  return true;
}

bool ParseUniqueIdList(const TStrings& lines, std::int32_t count,
                       std::vector<std::string>& uids) {
  uids.assign(static_cast<std::size_t>(count > 0 ? count : 0), std::string());
  // The set holds views into `lines`, which outlive the walk; a second message with the same id
  // refuses the listing.
  std::unordered_set<std::string_view> distinct;
  return WalkListing(lines, count,
                     [&](std::size_t index, std::string_view uid) {
                       if (!IsUniqueId(uid) || !distinct.insert(uid).second) {
                         return false;
                       }
                       uids[index] = std::string(uid);
                       return true;
                     });
}

bool ParseSizeList(const TStrings& lines, std::int32_t count,
                   std::vector<std::int64_t>& sizes) {
  sizes.assign(static_cast<std::size_t>(count > 0 ? count : 0), 0);
  return WalkListing(lines, count,
                     [&](std::size_t index, std::string_view rest) {
                       // Only the first word after the number is the size: "3 1200 x" gives 1200,
                       // while "3 " leaves an empty text and fails.
                       return ParseDecimal(rest.substr(0, rest.find(' ')),
                                           sizes[index]);
                     });
}
