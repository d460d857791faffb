/*
 * Checks the string list and the memory stream. Text() ends every line with CR LF, and views
 * returned by Get stay valid while thousands of lines are added. Refills after Clear read back
 * exactly, and a line taken over from a byte block sits in order among copied lines. The stream
 * overwrites bytes at its position and appends at its end.
 */
#include "core/strings.h"

#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>
#include <string>

namespace {

TEST(StringsTest, TextFormEndsEveryLineWithCrLf) {
  TStringList list;
  EXPECT_EQ(list.Text(), "");
  list.Add("A");
  list.Add("");
  list.Add("B\rC");
  EXPECT_EQ(list.Count(), 3);
  // The lone CR inside "B\rC" is kept as it is. Only the separator after each line is CR LF, and
  // the empty line still adds its own CR LF.
  EXPECT_EQ(list.Text(), "A\r\n\r\nB\rC\r\n");
  list.Clear();
  EXPECT_EQ(list.Count(), 0);
  EXPECT_EQ(list.Text(), "");
}

TEST(StringsTest, ViewsStayValidWhileLinesAreAddedAcrossChunks) {
  TStringList list;
  // 3 << 20 is 3145728 bytes, a single line far longer than any of the short ones around it.
  const std::string long_line(3 << 20, 'L');
  list.Add("first");
  // The view is taken before any further Add and checked at the end, so adding lines must never
  // move bytes already stored.
  const std::string_view first = list.Get(0);
  std::string expected = "first\r\n";
  for (int i = 0; i < 50000; ++i) {
    const std::string line =
        "line " + std::to_string(i) + std::string(i % 97, 'x');
    list.Add(line);
    expected += line + "\r\n";
    if (i == 100) {
      list.Add(long_line);
      expected += long_line + "\r\n";
    }
  }
  EXPECT_EQ(first, "first");
  EXPECT_EQ(list.Get(102), long_line);
  EXPECT_EQ(list.Get(103), "line 101" + std::string(101 % 97, 'x'));
  EXPECT_EQ(list.Text(), expected);
  std::string streamed;
  // The pieces handed to the callback, joined in order, must equal Text().
  list.WriteText(
      [&streamed](std::string_view piece) { streamed.append(piece); });
  EXPECT_EQ(streamed, expected);
}

// Fills of different shapes one after another in the same list: each must
// read back exactly, whatever the previous fill left for reuse.
TEST(StringsTest, RefillsAfterClearReadBackExactly) {
  struct Fill {
    const char* name;
    int lines;
    std::size_t length;  // line i has i % length bytes
  };
  const Fill fills[] = {{"many short", 40000, 90},
                        {"few", 3, 10},
                        {"long among short", 50, 300000},
                        {"many short again", 30000, 61}};
  TStringList list;
  for (const Fill& fill : fills) {
    list.Clear();
    std::string expected;
    for (int i = 0; i < fill.lines; ++i) {
      const std::string line(static_cast<std::size_t>(i) % fill.length,
                             static_cast<char>('a' + i % 26));
      list.Add(line);
      expected += line + "\r\n";
    }
    ASSERT_EQ(list.Count(), fill.lines) << fill.name;
    EXPECT_EQ(list.Text(), expected) << fill.name;
    // Only every 997th line is sampled, which keeps the check cheap over tens of thousands of
    // lines.
    for (int i = 0; i < fill.lines; i += 997) {
      EXPECT_EQ(list.Get(i).size(), static_cast<std::size_t>(i) % fill.length)
          << fill.name << " line " << i;
    }
  }
  // Both an index below zero and an index equal to Count() lie outside [0, Count()) and must
  // throw.
  EXPECT_THROW(list.Get(-1), std::out_of_range);
  EXPECT_THROW(list.Get(list.Count()), std::out_of_range);
}

TEST(StringsTest, AnOwnedLineKeepsItsPlaceAndLaterLinesFollowIt) {
  const std::string line = "owned line";
  TByteBlock block(64);
  const std::string bytes = "junk" + line + "\r\nmore junk";
  std::memcpy(block.Data(), bytes.data(), bytes.size());
  TStringList list;
  list.Add("A");
  // Offset 4 skips "junk", and length 10 ends just before the CR LF. The bytes of the block
  // outside that span must not show up in the list.
  list.AddOwnedLine(std::move(block), 4, line.size());
  list.Add("B");
  list.Add("");
  EXPECT_EQ(list.Count(), 4);
  EXPECT_EQ(list.Get(1), line);
  EXPECT_EQ(list.Get(2), "B");
  EXPECT_EQ(list.Get(3), "");
  EXPECT_EQ(list.Text(), "A\r\nowned line\r\nB\r\n\r\n");
  // After Clear the owned line is gone, and the next Add starts the text again from nothing.
  list.Clear();
  list.Add("C");
  EXPECT_EQ(list.Text(), "C\r\n");
}

TEST(StringsTest, MemoryStreamWritesAtItsPosition) {
  TMemoryStream stream;
  stream.Write("hello", 5);
  stream.SetPosition(1);
  // "EY" overwrites bytes 1 and 2 instead of being inserted, so the size stays 5.
  stream.Write("EY", 2);
  EXPECT_EQ(stream.Data(), "hEYlo");
  // A position equal to the size makes the write append; the position then moves on by the 1 byte
  // written, to 6.
  stream.SetPosition(5);
  stream.Write("!", 1);
  EXPECT_EQ(stream.Data(), "hEYlo!");
  EXPECT_EQ(stream.Position(), 6u);
}

}  // namespace
