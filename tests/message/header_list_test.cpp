/*
 * Tests the header list as a store of raw lines: Add appends each line unchanged, and the lookups
 * work out names and values from those lines when they are called, so settings changed after
 * adding still change the results. A name runs up to the first colon, blanks included, and matches
 * without regard to case. A value drops the blanks after the colon and takes in the following
 * lines that start with a blank or tab. Text gives the stored lines back, each ended by CRLF, so
 * folding stays as received.
 */
#include "message/header_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// One lookup case: the raw lines to add in order, the name passed to ValueOf and the value it must
// return; the label becomes the generated test name.
struct ValueCase {
  const char* label;
  std::vector<std::string> lines;
  std::string name;
  std::string expected;
};

class HeaderValueTest : public ::testing::TestWithParam<ValueCase> {};

// Every line is added before the single lookup, so continuation joining sees the whole block.
TEST_P(HeaderValueTest, ValueOfJoinsAndTrimsAsReceived) {
  const ValueCase& c = GetParam();
  TIdHeaderList list;
  for (const std::string& line : c.lines) list.Add(line);
  EXPECT_EQ(list.ValueOf(c.name), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HeaderValueTest,
    ::testing::Values(
        ValueCase{
            "UpperCaseLineFoundByLowerName", {"SUBJECT: x"}, "subject", "x"},
        ValueCase{
            "BlankBeforeColonBelongsToName", {"Subject : x"}, "Subject", ""},
        ValueCase{"BlankBeforeColonMatchesOnlyWithBlank",
                  {"Subject : x"},
                  "Subject ",
                  "x"},
        ValueCase{"FirstOccurrenceWins",
                  {"Subject: a", "Subject: b"},
                  "Subject",
                  "a"},
        ValueCase{"EmptyValueTakesFirstContinuationDirectly",
                  {"Subject:", " part1", "\tpart2"},
                  "Subject",
                  "part1 part2"},
        ValueCase{"NoExtraSpaceAfterTrailingBlank",
                  {"Subject: abc ", " def"},
                  "Subject",
                  "abc def"},
        ValueCase{
            "EmptyLineStopsJoining", {"Subject: a", "", " b"}, "Subject", "a"},
        ValueCase{"NonContinuationStopsJoining",
                  {"Subject: a", "To: b", " c"},
                  "Subject",
                  "a"},
        ValueCase{"TrailingBlanksStay", {"Subject:  a  "}, "Subject", "a  "},
        ValueCase{"ContinuationLeadingBlanksRemoved",
                  {"Subject: a", " \t  b"},
                  "Subject",
                  "a b"},
        ValueCase{"BlankOnlyContinuationAddsSpace",
                  {"Subject: a", "   ", " b"},
                  "Subject",
                  "a b"},
        ValueCase{"TextAfterFirstColonOnly",
                  {"X-Time: 10:20:30"},
                  "X-Time",
                  "10:20:30"},
        ValueCase{"AbsentNameGivesEmpty", {"Subject: a"}, "From", ""},
        ValueCase{"EmptyListGivesEmpty", {}, "Subject", ""},
        ValueCase{
            "ContinuationNeverMatchesName", {" Subject: a"}, "Subject", ""},
        ValueCase{"CarriageReturnInsideLineKept",
                  {"Subject: a\rb"},
                  "Subject",
                  "a\rb"},
        ValueCase{
            "LineWithoutColonHasEmptyName", {"garbage", "Subject: s"}, "", ""},
        // A ":" that is the second byte of a double-byte character is no end
        // of the name.
        ValueCase{
            "ColonInsideDoubleByteCharacter", {"X\x81:Y: v"}, "X\x81:Y", "v"}),
    [](const ::testing::TestParamInfo<ValueCase>& info) {
      // Labels become test names, so each must be unique and hold only letters, digits and
      // underscores.
      return info.param.label;
    });

// The name is every byte before the first colon, upper-cased: a blank before the colon stays, the
// leading blank of a continuation line stays, and a line with no colon gives the empty name.
TEST(HeaderListTest, NameOfLineUpperCasesAndKeepsBlanks) {
  TIdHeaderList list;
  list.Add("Subject : x");
  list.Add("no colon here");
  list.Add(" folded: y");
  list.Add("x-\x82\x61mixed: z");  // trail byte 'a' of a double-byte char stays
  EXPECT_EQ(list.NameOfLine(0), "SUBJECT ");
  EXPECT_EQ(list.NameOfLine(1), "");
  EXPECT_EQ(list.NameOfLine(2), " FOLDED");
  EXPECT_EQ(list.NameOfLine(3), "X-\x82\x61MIXED");
}

// Only the first matching line counts, case is ignored, and the continuation " cont" is never
// taken for a name, so "TO" finds "To: b" at index 2 rather than "to: c" at 3.
TEST(HeaderListTest, FindNameGivesFirstIndexOrMinusOne) {
  TIdHeaderList list;
  list.Add("From: a");
  list.Add(" cont");
  list.Add("To: b");
  list.Add("to: c");
  EXPECT_EQ(list.FindName("TO"), 2);
  EXPECT_EQ(list.FindName("From"), 0);
  EXPECT_EQ(list.FindName("Cc"), -1);
}

// Indices below zero, or at or past the count, give the empty string instead of failing.
TEST(HeaderListTest, IndexOutsideListGivesEmpty) {
  TIdHeaderList list;
  list.Add("Subject: a");
  EXPECT_EQ(list.ValueOfLine(-1), "");
  EXPECT_EQ(list.ValueOfLine(1), "");
  EXPECT_EQ(list.NameOfLine(-1), "");
  EXPECT_EQ(list.NameOfLine(5), "");
}

TEST(HeaderListTest, SettingsAsCreated) {
  TIdHeaderList list;
  EXPECT_EQ(list.Separator(), ": ");
  EXPECT_FALSE(list.KeepNameCase());
  EXPECT_TRUE(list.JoinContinuations());
}

// Keeping name case changes only what NameOfLine returns: ValueOf("SUBJECT") still finds
// "Subject". With joining off, " b" is left out and the value is "a" rather than "a b".
TEST(HeaderListTest, SettingsOffChangeLookups) {
  TIdHeaderList list;
  list.Add("Subject: a");
  list.Add(" b");
  list.SetKeepNameCase(true);
  list.SetJoinContinuations(false);
  EXPECT_EQ(list.NameOfLine(0), "Subject");
  EXPECT_EQ(list.ValueOf("SUBJECT"), "a");
}

// An empty list gives empty text, and the continuation " y" comes back as its own CRLF-ended line.
TEST(HeaderListTest, TextFormKeepsFoldingAsReceived) {
  TIdHeaderList list;
  EXPECT_EQ(list.Text(), "");
  list.Add("Subject: x");
  list.Add(" y");
  EXPECT_EQ(list.Text(), "Subject: x\r\n y\r\n");
}

}  // namespace
