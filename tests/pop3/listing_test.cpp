/*
 * Runs each listing through both ParseUniqueIdList and ParseSizeList. Each accepts only when every
 * message from 1 to count has exactly one line, and fills its vector in message-number order. The
 * rows show a negative count treated as an empty mailbox, signed or zero numbers refused, and
 * words after a size ignored. IDs are limited to 70 bytes of unique text without blanks, control
 * bytes or high bytes.
 */
#include "pop3/listing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct TListingCase {
  const char* name;
  std::vector<std::string> lines;
  std::int32_t count;
  bool ids_accepted;
  std::vector<std::string> ids;  // when accepted, in number order
  bool sizes_accepted;
  std::vector<std::int64_t> sizes;
};

// Names the row in gtest output instead of dumping its bytes.
void PrintTo(const TListingCase& c, std::ostream* os) { *os << c.name; }

// clang-format off
const TListingCase kCases[] = {
    {"in_order", {"1 a", "2 b"}, 2, true, {"a", "b"}, false, {}},
    {"out_of_order", {"2 x", "1 y"}, 2, true, {"y", "x"}, false, {}},
    {"empty_mailbox", {}, 0, true, {}, true, {}},
    {"negative_count_is_empty", {}, -1, true, {}, true, {}},
    {"sizes", {"1 120", "2 7 extra"}, 2, false, {}, true, {120, 7}},
    {"line_missing", {"1 a"}, 2, false, {}, false, {}},
    {"line_too_many", {"1 1", "2 2", "3 3"}, 2, false, {}, false, {}},
    {"number_twice", {"1 5", "1 6"}, 2, false, {}, false, {}},
    {"number_above_count", {"1 5", "3 6"}, 2, false, {}, false, {}},
    {"number_zero", {"0 5"}, 1, false, {}, false, {}},
    {"number_with_sign", {"+1 5"}, 1, false, {}, false, {}},
    {"no_value", {"1"}, 1, false, {}, false, {}},
    {"empty_value", {"1 "}, 1, false, {}, false, {}},
    {"two_messages_one_id", {"1 same", "2 same"}, 2, false, {}, false, {}},
    {"id_with_blank", {"1 a b"}, 1, false, {}, false, {}},
    {"id_with_control_byte", {"1 a\x01"}, 1, false, {}, false, {}},
    {"id_with_high_byte", {"1 \x82\xa0"}, 1, false, {}, false, {}},
    {"id_of_70_bytes", {"1 " + std::string(70, 'x')}, 1, true,
     {std::string(70, 'x')}, false, {}},
    {"id_of_71_bytes", {"1 " + std::string(71, 'x')}, 1, false, {}, false, {}},
    {"size_not_a_number", {"1 12a"}, 1, true, {"12a"}, false, {}},
};
// clang-format on

class ListingTest : public ::testing::TestWithParam<TListingCase> {};

TEST_P(ListingTest, AcceptsOnlyACompleteListing) {
  const TListingCase& c = GetParam();
  TStringList lines;
  for (const std::string& line : c.lines) lines.Add(line);
  std::vector<std::string> ids;
  // The same lines feed both parsers, so a row can pass one and fail the other: "2 7 extra" is a
  // valid size line but an ID with a blank.
  EXPECT_EQ(ParseUniqueIdList(lines, c.count, ids), c.ids_accepted);
  if (c.ids_accepted) {
    EXPECT_EQ(ids, c.ids);
  }
  std::vector<std::int64_t> sizes;
  EXPECT_EQ(ParseSizeList(lines, c.count, sizes), c.sizes_accepted);
  if (c.sizes_accepted) {
    EXPECT_EQ(sizes, c.sizes);
  }
}

INSTANTIATE_TEST_SUITE_P(Listings, ListingTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return info.param.name; });

}  // namespace
