// Sending commands and reading and classifying their replies.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "net/exceptions.h"
#include "pop3/reply_error.h"
#include "tests/support/client_fixture.h"

namespace {

// Copies a TStrings into a vector so that EXPECT_EQ can compare it and print it on failure.
std::vector<std::string> Lines(const TStrings& list) {
  std::vector<std::string> lines;
  for (int i = 0; i < list.Count(); ++i) lines.push_back(list[i]);
  return lines;
}

struct ReplyCase {
  const char* name;
  // The raw bytes the server sends, CR LF included.
  std::string wire;
  TReplyCodes allowed;
  std::int16_t code;
  bool raises;
  // The lines as the client stores them, after trimming and with blank lines skipped.
  std::vector<std::string> reply_lines;
};

class ReplyRows : public ClientFixture,
                  public ::testing::WithParamInterface<ReplyCase> {};

TEST_P(ReplyRows, ClassifiesTheLastLine) {
  const ReplyCase& row = GetParam();
  // "+OK after" follows every reply, and Stall keeps the connection open. The final ReadLine then
  // proves the reply reader stopped exactly at the end of its reply.
  server().Send(row.wire + "+OK after\r\n").Stall(-1);
  Connect();
  try {
    EXPECT_EQ(client().ReadReply(row.allowed), row.code);
    EXPECT_FALSE(row.raises) << "no exception";
  } catch (const EIdProtocolReplyError& e) {
    EXPECT_TRUE(row.raises) << e.Message();
    EXPECT_EQ(e.ReplyCode(), row.code);
    // A raised reply error carries the last reply line as its message and the code parsed from it.
    EXPECT_EQ(e.Message(), row.reply_lines.back());
  }
  // ReplyCode and ReplyLines are set even when the reply raises.
  EXPECT_EQ(client().ReplyCode, row.code);
  EXPECT_EQ(Lines(client().ReplyLines), row.reply_lines);
  EXPECT_EQ(client().LastReplyLine(), row.reply_lines.back());
  // The whole reply was read: the connection stands at the next one.
  EXPECT_EQ(client().ReadLine(), "+OK after");
}

// Allows only the +OK code.
const TReplyCodes kOk{ReplyCodeOk};
// An empty list accepts any code, so "-err" is returned as 0 instead of raising.
const TReplyCodes kAny{};

// A "+OK" prefix in any case gives 1, "-ERR" gives 0 and "+ " gives ReplyCodeContinue. Other text
// gives 0: "* OK", "+O" and "+go" all do. Leading digits parse, including "-99" and "$1F" read as
// hex 31, and blanks are trimmed. A reply continues after "250-"-style lines until a line with the
// first line's prefix and a space, matched in any case, or a line shorter than the prefix. The
// code comes from the last line.
INSTANTIATE_TEST_SUITE_P(
    Replies, ReplyRows,
    ::testing::Values(
        ReplyCase{"Ok", "+OK 2 320\r\n", kOk, 1, false, {"+OK 2 320"}},
        ReplyCase{"OkLowerCase", "+ok\r\n", kOk, 1, false, {"+ok"}},
        ReplyCase{"BlankLinesSkipped",
                  "\r\n  \r\n+OK ready\r\n",
                  kOk,
                  1,
                  false,
                  {"+OK ready"}},
        ReplyCase{"LeadingBlankTrimmed", " +OK \t\r\n", kOk, 1, false, {"+OK"}},
        ReplyCase{"ErrRaises",
                  "-ERR no such message\r\n",
                  kOk,
                  0,
                  true,
                  {"-ERR no such message"}},
        ReplyCase{"ErrAccepted", "-err\r\n", kAny, 0, false, {"-err"}},
        ReplyCase{"StarOk", "* OK\r\n", kAny, 0, false, {"* OK"}},
        ReplyCase{"PlainOk", "OK\r\n", kAny, 0, false, {"OK"}},
        ReplyCase{"ShortPlus", "+O\r\n", kAny, 0, false, {"+O"}},
        // The server's step in a login: "+ " and base64, or nothing at all.
        ReplyCase{"Continuation",
                  "+ eyJzdGF0dXMiOiI0MDEifQ==\r\n",
                  TReplyCodes{ReplyCodeContinue},
                  ReplyCodeContinue,
                  false,
                  {"+ eyJzdGF0dXMiOiI0MDEifQ=="}},
        ReplyCase{"EmptyContinuation",
                  "+ \r\n",
                  kAny,
                  ReplyCodeContinue,
                  false,
                  {"+"}},
        ReplyCase{"ContinuationWhereOkExpectedRaises",
                  "+ go on\r\n",
                  kOk,
                  ReplyCodeContinue,
                  true,
                  {"+ go on"}},
        ReplyCase{"PlusWordIsNoContinuation", "+go\r\n", kAny, 0, false, {"+go"}},
        ReplyCase{"OnlyThePrefixCounts", "+OKAY\r\n", kOk, 1, false, {"+OKAY"}},
        ReplyCase{"ErrPrefix", "-ERRORS\r\n", kAny, 0, false, {"-ERRORS"}},
        ReplyCase{
            "NumericNotAllowed", "250 done\r\n", kOk, 250, true, {"250 done"}},
        ReplyCase{"NumericAllowedInList",
                  "250 done\r\n",
                  TReplyCodes{1, 250},
                  250,
                  false,
                  {"250 done"}},
        ReplyCase{
            "NegativeNumber", "-99 odd\r\n", kAny, -99, false, {"-99 odd"}},
        ReplyCase{"ShortNumber", "12\r\n", kAny, 12, false, {"12"}},
        ReplyCase{"HexPrefix", "$1F x\r\n", kAny, 31, false, {"$1F x"}},
        ReplyCase{"MultiLine",
                  "250-a\r\n250-b\r\n250 c\r\n",
                  kAny,
                  250,
                  false,
                  {"250-a", "250-b", "250 c"}},
        ReplyCase{"MultiLineEndMarkerIgnoresCase",
                  "abc-1\r\n\r\nABC 2\r\n",
                  kAny,
                  0,
                  false,
                  {"abc-1", "ABC 2"}},
        ReplyCase{"MultiLineEndsAtAShortLine",
                  "250-a\r\nab\r\n",
                  kAny,
                  0,
                  false,
                  {"250-a", "ab"}},
        ReplyCase{"MultiLineCodeFromLastLine",
                  "250-a\r\n+OK x\r\n251 x\r\n250 end\r\n",
                  kOk,
                  250,
                  true,
                  {"250-a", "+OK x", "251 x", "250 end"}}),
    [](const auto& info) { return std::string(info.param.name); });

using SendCommandTest = ClientFixture;

TEST_F(SendCommandTest, WritesTheLineThenReadsOneReply) {
  server()
      .ExpectLine()
      .SendLine("+OK 2 320")
      .ExpectLine()
      .SendLine("+OK")
      .ExpectLine()
      .SendLine("-ERR x")
      .Stall(-1);
  Connect();
  // SendCommand writes the text plus CR LF, then reads one reply.
  EXPECT_EQ(client().SendCommand("STAT", ReplyCodeOk), 1);
  EXPECT_EQ(server().ReceivedBytes(), "STAT\r\n");
  // An empty command still writes a bare CR LF.
  EXPECT_EQ(client().SendCommand(""), 1);
  // Without allowed codes any reply is accepted. Non-ASCII bytes go out unchanged.
  EXPECT_EQ(client().SendCommand("DELE 1\x82\xa0"),
            0);  // AnyReply: no exception
  EXPECT_EQ(server().ReceivedBytes(), "STAT\r\n\r\nDELE 1\x82\xa0\r\n");
}

TEST_F(SendCommandTest, ALoneNulByteOnlyReadsTheReply) {
  server().SendLine("+OK greeting").Stall(-1);
  Connect();
  // A lone NUL writes nothing and only reads a reply, which here is the greeting.
  EXPECT_EQ(
      client().SendCommand(std::string(1, '\0'), TReplyCodes{ReplyCodeOk}), 1);
  EXPECT_EQ(client().LastReplyLine(), "+OK greeting");
  EXPECT_EQ(server().ReceivedBytes(), "");
}

TEST_F(SendCommandTest, ARefusedReplyKeepsTheConnectionInStep) {
  server()
      .ExpectLine()
      .SendLine("-ERR no such message")
      .ExpectLine()
      .SendLine("+OK")
      .Stall(-1);
  Connect();
  EXPECT_THROW(client().SendCommand("RETR 9", ReplyCodeOk),
               EIdProtocolReplyError);
  // The -ERR reply was read in full before raising, so the NOOP that follows gets its own +OK.
  EXPECT_EQ(client().ReplyCode, 0);
  EXPECT_EQ(client().SendCommand("NOOP", ReplyCodeOk), 1);
}

TEST_F(SendCommandTest,
       ATransportFailureMidReplyKeepsTheLinesReadAndThePreviousCode) {
  server().SendLine("250 first").SendLine("250-a").SendLine("250-b").Close();
  Connect();
  EXPECT_EQ(client().ReadReply({}), 250);
  // A marker value, showing that the failed read leaves the previous code untouched.
  client().ReplyCode = 7;
  EXPECT_THROW(client().ReadReply({}), EIdConnClosedGracefully);
  // The continuation lines read before the close are kept.
  EXPECT_EQ(Lines(client().ReplyLines),
            (std::vector<std::string>{"250-a", "250-b"}));
  EXPECT_EQ(client().ReplyCode, 7);
}

TEST_F(SendCommandTest, LastReplyLineIsEmptyBeforeAnyReply) {
  EXPECT_EQ(client().LastReplyLine(), "");
  EXPECT_EQ(client().ReplyCode, 0);
}

// Lines made only of blanks or control bytes such as \x01\x02 are skipped, and the returned line
// is trimmed at both ends.
TEST_F(SendCommandTest, ReadNonBlankLineSkipsLinesOfBlanks) {
  server().Send("\r\n \t\r\n\x01\x02\r\n  x y \r\n").Stall(-1);
  Connect();
  EXPECT_EQ(client().ReadNonBlankLine(), "x y");
}

}  // namespace
