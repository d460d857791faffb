/*
 * Checks the text form of the UIDL state and how it is read back. The account line is built from
 * host, port and user, and the file text is that line followed by one "id size" line for each
 * message, each line ending in CRLF. TUidlState::Parse is run on a table of texts, and each case
 * fixes its verdict, whether the text ends torn, and which id and size pairs are then known or
 * unknown. A last test shows that Records counts lines read or added, not distinct ids.
 */
#include "app/uidl_state.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The user contains a blank, so the account line's last field runs to the end of the line.
const std::string kAccount = UidlAccountLine("mail.example.com", 995, "ann b");

TEST(UidlStateTest, FileTextIsTheAccountLineThenOneRecordAMessage) {
  EXPECT_EQ(kAccount, "VELDIN-UIDL mail.example.com 995 ann b");
  // Records follow the list's order, the message number is not written, and a size of 0 is
  // allowed.
  EXPECT_EQ(UidlFileText(kAccount, {{3, "x1", 120}, {1, "y", 0}}),
            kAccount + "\r\nx1 120\r\ny 0\r\n");
  EXPECT_EQ(UidlRecordLine("abc", 7), "abc 7\r\n");
}

// An empty text is an empty state; a torn record is dropped with kOk, but a torn account line is
// kMalformed; a differing host, port or user gives kOtherAccount.
struct TParseCase {
  const char* name;
  std::string text;
  TUidlState::TParse result;
  // Set when the text ends without a line end, including a tail of zero bytes.
  bool torn;
  std::vector<std::pair<std::string, std::int64_t>> known;
  std::vector<std::pair<std::string, std::int64_t>> unknown;
};

void PrintTo(const TParseCase& c, std::ostream* os) { *os << c.name; }

// clang-format off
const TParseCase kCases[] = {
    {"empty_is_empty_state", "", TUidlState::TParse::kOk, false, {}, {{"a", 1}}},
    {"records", kAccount + "\r\na 10\r\nb 20\r\n", TUidlState::TParse::kOk, false,
     {{"a", 10}, {"b", 20}}, {{"c", 10}}},
    {"bare_line_feeds", kAccount + "\na 10\n", TUidlState::TParse::kOk, false,
     {{"a", 10}}, {}},
    {"same_id_other_size_is_unknown", kAccount + "\r\na 10\r\n",
     TUidlState::TParse::kOk, false, {{"a", 10}}, {{"a", 11}}},
    {"later_record_of_an_id_wins", kAccount + "\r\na 10\r\na 12\r\n",
     TUidlState::TParse::kOk, false, {{"a", 12}}, {{"a", 10}}},
    {"torn_last_record_left_out", kAccount + "\r\na 10\r\nb 2", TUidlState::TParse::kOk,
     true, {{"a", 10}}, {{"b", 2}, {"b", 20}}},
    {"torn_by_zeros_left_out", kAccount + "\r\na 10\r\n" + std::string(4, '\0'),
     TUidlState::TParse::kOk, true, {{"a", 10}}, {}},
    {"other_host", "VELDIN-UIDL mail.example.org 995 ann b\r\n",
     TUidlState::TParse::kOtherAccount, false, {}, {}},
    {"other_port", "VELDIN-UIDL mail.example.com 110 ann b\r\n",
     TUidlState::TParse::kOtherAccount, false, {}, {}},
    {"other_user", "VELDIN-UIDL mail.example.com 995 ann\r\n",
     TUidlState::TParse::kOtherAccount, false, {}, {}},
    {"not_a_uidl_file", "[VELDIN]\r\nSERVER=x\r\n", TUidlState::TParse::kMalformed,
     false, {}, {}},
    {"torn_account_line", "VELDIN-UIDL mail", TUidlState::TParse::kMalformed, true,
     {}, {}},
    {"record_without_size", kAccount + "\r\na\r\n", TUidlState::TParse::kMalformed,
     false, {}, {}},
    {"record_with_bad_size", kAccount + "\r\na 1x\r\n", TUidlState::TParse::kMalformed,
     false, {}, {}},
    {"record_with_negative_size", kAccount + "\r\na -1\r\n",
     TUidlState::TParse::kMalformed, false, {}, {}},
    {"empty_record_line", kAccount + "\r\n\r\n", TUidlState::TParse::kMalformed,
     false, {}, {}},
};
// clang-format on

class UidlParseTest : public ::testing::TestWithParam<TParseCase> {};

// A fresh state for each case; every listed pair is checked with Knows after the parse.
TEST_P(UidlParseTest, ReadsWhatTheFileHolds) {
  const TParseCase& c = GetParam();
  TUidlState state;
  EXPECT_EQ(state.Parse(c.text, kAccount), c.result);
  EXPECT_EQ(state.Torn(), c.torn);
  for (const auto& [uid, size] : c.known) {
    EXPECT_TRUE(state.Knows(uid, size)) << uid << " " << size;
  }
  for (const auto& [uid, size] : c.unknown) {
    EXPECT_FALSE(state.Knows(uid, size)) << uid << " " << size;
  }
}

INSTANTIATE_TEST_SUITE_P(Texts, UidlParseTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return info.param.name; });

// Two lines for "a" count as two records though only the later size is known, and Add counts one
// more.
TEST(UidlStateTest, RecordsCountEveryLineSoADoubledIdShows) {
  TUidlState state;
  ASSERT_EQ(state.Parse(kAccount + "\r\na 10\r\na 12\r\n", kAccount),
            TUidlState::TParse::kOk);
  EXPECT_EQ(state.Records(), 2u);
  state.Add("b", 3);
  EXPECT_EQ(state.Records(), 3u);
  EXPECT_TRUE(state.Knows("b", 3));
}

}  // namespace
