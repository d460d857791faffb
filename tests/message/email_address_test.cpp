/*
 * Table-driven checks of the e-mail address item and of comma splitting. SetText splits one text
 * into address and name, and Text joins them back. SplitCommaList and FillAddressList cut a list
 * at commas that are not inside an open double quote. Each table row is named by its label, which
 * becomes the test name.
 */
#include "message/email_address.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/strings.h"
#include "message/comma_list.h"

namespace {

struct SetTextCase {
  const char* label;
  std::string text;
  std::string address;
  std::string name;
};

class AddressSetTextTest : public ::testing::TestWithParam<SetTextCase> {};

TEST_P(AddressSetTextTest, SplitsIntoAddressAndName) {
  const SetTextCase& c = GetParam();
  TIdEMailAddressItem item;
  // Old values are set first, so each row shows that SetText replaces both parts, even when the
  // result is empty.
  item.SetAddress("old@x");
  item.SetName("old");
  item.SetText(c.text);
  EXPECT_EQ(item.Address(), c.address);
  EXPECT_EQ(item.Name(), c.name);
}

// Only a text ending in '>' or ')' is split; the first '<' opens the address, so "a<b <c>" gives
// address "b <c". A closing mark without its opener leaves both parts empty. Quote characters are
// stripped from the name only in pairs.
INSTANTIATE_TEST_SUITE_P(
    Cases, AddressSetTextTest,
    ::testing::Values(
        SetTextCase{"Empty", "", "", ""},
        SetTextCase{"BareAddressUntrimmed", " a@b ", " a@b ", ""},
        // Ends with a blank, not '>': a bare address, kept as it is.
        SetTextCase{"TrailingBlankMakesBareAddress", " Taro <t@x> ",
                    " Taro <t@x> ", ""},
        SetTextCase{"AngleFormTrimmed", "Taro  < t@x >", "t@x", "Taro"},
        SetTextCase{"AngleWithoutName", "<t@x>", "t@x", ""},
        SetTextCase{"FirstAngleOpens", "a<b <c>", "b <c", "a"},
        SetTextCase{"ClosingAngleWithoutOpening", "foo>", "", ""},
        SetTextCase{"OnlyClosingAngle", ">", "", ""},
        SetTextCase{"EmptyAngles", "<>", "", ""},
        SetTextCase{"ParenForm", "t@x ( Taro )", "t@x", "Taro"},
        SetTextCase{"ClosingParenWithoutOpening", "t@x)", "", ""},
        SetTextCase{"DoubleQuotesRemoved", "\"Yamada, Taro\" <t@x>", "t@x",
                    "Yamada, Taro"},
        SetTextCase{"NestedQuotesAllRemoved", "\"'\"a\"'\" <t@x>", "t@x", "a"},
        SetTextCase{"SingleQuoteCharacterKept", "\" <t@x>", "t@x", "\""},
        SetTextCase{"TwoQuotesGiveEmptyName", "\"\" <t@x>", "t@x", ""},
        SetTextCase{"UnbalancedQuotesKept", "\"a' <t@x>", "t@x", "\"a'"}),
    [](const ::testing::TestParamInfo<SetTextCase>& info) {
      // The label becomes the test name, so every label must be unique and a valid test name.
      return info.param.label;
    });

struct ReadTextCase {
  const char* label;
  std::string address;
  std::string name;
  std::string text;
};

class AddressTextTest : public ::testing::TestWithParam<ReadTextCase> {};

TEST_P(AddressTextTest, CombinesNameAndAddress) {
  const ReadTextCase& c = GetParam();
  TIdEMailAddressItem item;
  item.SetAddress(c.address);
  item.SetName(c.name);
  EXPECT_EQ(item.Text(), c.text);
}

// A name that is empty, or that matches the address only when compared as in these rows, yields
// the address alone; otherwise the text is "name <address>".
INSTANTIATE_TEST_SUITE_P(
    Cases, AddressTextTest,
    ::testing::Values(ReadTextCase{"BothEmpty", "", "", ""},
                      ReadTextCase{"NoName", "a@b", "", "a@b"},
                      ReadTextCase{"NameOnly", "", "Taro", "Taro <>"},
                      ReadTextCase{"Both", "t@x", "Taro", "Taro <t@x>"},
                      ReadTextCase{"NameIsUpperCasedAddress", "t@x", "T@X",
                                   "t@x"},
                      ReadTextCase{"NameEqualsAddressInLowerCase", "t@x", "t@x",
                                   "t@x <t@x>"}),
    [](const ::testing::TestParamInfo<ReadTextCase>& info) {
      return info.param.label;
    });

struct SplitCase {
  const char* label;
  std::string text;
  std::vector<std::string> pieces;
};

class CommaSplitTest : public ::testing::TestWithParam<SplitCase> {};

TEST_P(CommaSplitTest, SplitCommaListCutsOutsideQuotes) {
  const SplitCase& c = GetParam();
  TStringList list;
  // "stale" is put in first, so the splitting must clear the list before adding pieces.
  list.Add("stale");
  SplitCommaList(list, c.text);
  std::vector<std::string> got;
  for (int i = 0; i < list.Count(); ++i) got.push_back(list[i]);
  EXPECT_EQ(got, c.pieces);
}

TEST_P(CommaSplitTest, FillAddressListSetsEachPieceAsText) {
  const SplitCase& c = GetParam();
  TIdEMailAddressList list;
  // An address already in the list must be replaced, not kept in front of the new pieces.
  list.Add().SetText("stale@x");
  FillAddressList(list, c.text);
  ASSERT_EQ(list.Count(), static_cast<int>(c.pieces.size()));
  for (int i = 0; i < list.Count(); ++i) {
    // The expected item is built through SetText, so this test checks only where the cuts fall,
    // not how an address is parsed.
    TIdEMailAddressItem expected;
    expected.SetText(c.pieces[i]);
    EXPECT_EQ(list.Items(i).Address(), expected.Address()) << i;
    EXPECT_EQ(list.Items(i).Name(), expected.Name()) << i;
  }
}

// A comma cuts unless exactly one double quote has been seen in the current piece. Pieces are
// trimmed, and empty pieces are dropped. The quote count starts again after each cut.
INSTANTIATE_TEST_SUITE_P(
    Cases, CommaSplitTest,
    ::testing::Values(
        SplitCase{"Empty", "", {}},
        SplitCase{"OnlyCommasAndBlanks", " , ,, ", {}},
        SplitCase{"TrimmedPieces", " a@x ,b@y", {"a@x", "b@y"}},
        SplitCase{"CommaInsideQuotesKept",
                  "a@x, \"Yamada, Taro\" <t@x>",
                  {"a@x", "\"Yamada, Taro\" <t@x>"}},
        SplitCase{"ClosedQuotesLetCommaSplit", "\"a\" b, c", {"\"a\" b", "c"}},
        // Only exactly one quote seen counts as inside; three do not.
        SplitCase{"ThreeQuotesSplit", "\"a\"\"b, c", {"\"a\"\"b", "c"}},
        SplitCase{"UnclosedQuoteSwallowsCommas", "\"a, b, c", {"\"a, b, c"}},
        SplitCase{"QuoteCountRestartsPerPiece",
                  "a, \"b, c\", d",
                  {"a", "\"b, c\"", "d"}}),
    [](const ::testing::TestParamInfo<SplitCase>& info) {
      return info.param.label;
    });

}  // namespace
