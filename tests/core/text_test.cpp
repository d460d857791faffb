#include "core/text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(TextTest, TrimsEveryByteUpToThirtyTwo) {
  EXPECT_EQ(Trim(std::string("\x00\t a b \r\n", 9)), "a b");
  EXPECT_EQ(TrimLeft("  x "), "x ");
  EXPECT_EQ(TrimRight("  x "), "  x");
  EXPECT_EQ(Trim(" \x01 "), "");
}

TEST(TextTest, CaseFoldingLeavesTrailBytesOfDoubleByteCharactersAlone) {
  // 0x83 0x61 is one double-byte character whose trail byte looks like 'a'.
  EXPECT_EQ(UpperCase("ab\x83" "a" "c"), "AB\x83" "a" "C");
  EXPECT_EQ(LowerCase("AB\x83" "A" "C"), "ab\x83" "A" "c");
  EXPECT_TRUE(SameTextNoCase("Subject", "SUBJECT"));
  EXPECT_TRUE(SameTextNoCase("iso-2022-jp", "ISO-2022-JP"));
  EXPECT_FALSE(SameTextNoCase("Subject", "Subjects"));
  EXPECT_FALSE(SameTextNoCase("\x83" "a", "\x83" "A"));
  EXPECT_TRUE(SameTextNoCase("\x83" "ax", "\x83" "aX"));
}

TEST(TextTest, FindSubstringNeverMatchesInsideADoubleByteCharacter) {
  struct Row {
    std::string sub, s;
    std::size_t pos;
  };
  const Row rows[] = {
      {":", "Subject: x", 8},
      {":", "no colon", 0},
      {"", "abc", 0},
      {"abcd", "abc", 0},
      {"b", "abcb", 2},
      // 0x83 0x5C: the trail byte is a backslash; it is not a match.
      {"\\", "\x83\\", 0},
      {"\\", "\x83\\\\", 3},
      // "\x81[" inside "\x83\x81[": 0x81 is the trail of 0x83 there.
      {"\x81[", "\x83\x81[", 0},
      {"\x81[", "a\x81[", 2},
      // A match must not end by splitting a character.
      {"a\x83", "a\x83" "b", 0},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(FindSubstring(row.sub, row.s), row.pos) << "sub '" << row.sub << "' in '" << row.s << "'";
  }
  EXPECT_EQ(FindBytes("\\", "\x83\\"), 2u);
}

}  // namespace
