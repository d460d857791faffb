#include "core/strings.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(StringsTest, TextFormEndsEveryLineWithCrLf) {
  TStringList list;
  EXPECT_EQ(list.Text(), "");
  list.Add("A");
  list.Add("");
  list.Add("B\rC");
  EXPECT_EQ(list.Count(), 3);
  EXPECT_EQ(list.Text(), "A\r\n\r\nB\rC\r\n");
  list.Clear();
  EXPECT_EQ(list.Count(), 0);
  EXPECT_EQ(list.Text(), "");
}

TEST(StringsTest, ViewsStayValidWhileLinesAreAddedAcrossChunks) {
  TStringList list;
  const std::string long_line(3 << 20, 'L');
  list.Add("first");
  const std::string_view first = list.Get(0);
  std::string expected = "first\r\n";
  for (int i = 0; i < 50000; ++i) {
    const std::string line = "line " + std::to_string(i) + std::string(i % 97, 'x');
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
  list.WriteText([&streamed](std::string_view piece) { streamed.append(piece); });
  EXPECT_EQ(streamed, expected);
}

TEST(StringsTest, MemoryStreamWritesAtItsPosition) {
  TMemoryStream stream;
  stream.Write("hello", 5);
  stream.SetPosition(1);
  stream.Write("EY", 2);
  EXPECT_EQ(stream.Data(), "hEYlo");
  stream.SetPosition(5);
  stream.Write("!", 1);
  EXPECT_EQ(stream.Data(), "hEYlo!");
  EXPECT_EQ(stream.Position(), 6u);
}

}  // namespace
