// Receiving a header block into the message record.
#include "pop3/message_client.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/exception.h"
#include "net/exceptions.h"
#include "tests/support/fake_line_server.h"

namespace {

// Bounds every wait of a test that goes wrong.
constexpr std::uint32_t kSilenceLimit = 5000;

// Copies the header lines into a vector for whole-list comparison.
std::vector<std::string> LinesOf(const TStrings& list) {
  std::vector<std::string> lines;
  for (int i = 0; i < list.Count(); ++i) lines.push_back(list[i]);
  return lines;
}

// Connect starts the fake server, points the client at its port and bounds waits; TearDown closes
// both and requires the server to have logged no errors.
class MessageClientTest : public ::testing::Test {
 protected:
  void Connect() {
    ASSERT_TRUE(server_.Start());
    client_.Host = "127.0.0.1";
    client_.Port = server_.port();
    client_.ReadSilenceLimit = kSilenceLimit;
    client_.OpenConnection();
  }
  void TearDown() override {
    client_.CloseConnection();
    server_.Stop();
    EXPECT_TRUE(server_.Errors().empty());
  }

  FakeLineServer server_;
  TIdMessageClient client_;
  TIdMessage message_;
};

struct HeaderCase {
  const char* name;
  std::string wire;  // what the server sends after the accepted reply
  std::vector<std::string> stored;
  std::string subject;
  std::string next_line;  // the first line left unread
  bool dot_ends = false;   // "." given as the answer's end line
  // What ReadMessageHeader returns: true only when the answer's end line ended the block.
  bool answer_over = false;
};

// Passed by address; a null pointer means the answer's end is not looked for.
const std::string kAnswerEnd = ".";

class HeaderBlockTest : public MessageClientTest,
                        public ::testing::WithParamInterface<HeaderCase> {};

TEST_P(HeaderBlockTest, StoresLinesUpToTheEmptyLine) {
  const HeaderCase& c = GetParam();
  server_.Send(c.wire).Stall(-1);
  Connect();
  EXPECT_EQ(client_.ReadMessageHeader(message_, "",
                                      c.dot_ends ? &kAnswerEnd : nullptr),
            c.answer_over);
  // Stored lines are raw, with folds kept as their own lines, while Subject is taken from the
  // parsed fields.
  EXPECT_EQ(LinesOf(message_.HeaderLines()), c.stored);
  EXPECT_EQ(message_.Subject(), c.subject);
  // The first unread line shows where reading stopped: the terminating "." stays when the empty
  // line ended the block, and is consumed when it was the answer's end.
  EXPECT_EQ(client_.ReadLine(), c.next_line);
}

// A folded Subject is joined as "a b", and ".." is reduced to ".". Lines holding only a blank or a
// tab are kept as continuations, bare LFs end lines, and an inner CR is kept. An encoded subject
// is stored raw but decoded in Subject.
INSTANTIATE_TEST_SUITE_P(
    Blocks, HeaderBlockTest,
    ::testing::Values(
        HeaderCase{"FoldedSubject",
                   "Subject: a\r\n b\r\n\r\n.\r\n",
                   {"Subject: a", " b"},
                   "a b",
                   "."},
        HeaderCase{"EmptyBlock", "\r\n.\r\n", {}, "", "."},
        HeaderCase{"DoubleDotReduced",
                   "..x\r\nSubject: s\r\n\r\n.\r\n",
                   {".x", "Subject: s"},
                   "s",
                   "."},
        // Without an answer end, a "." inside the block is a header line
        // and the block goes on.
        HeaderCase{"DotLineStored",
                   "Subject: a\r\n.\r\nTo: b\r\n\r\n.\r\n",
                   {"Subject: a", ".", "To: b"},
                   "a",
                   "."},
        HeaderCase{"BlankLineIsNoEnd",
                   "Subject: a\r\n \r\n\t\r\n\r\n.\r\n",
                   {"Subject: a", " ", "\t"},
                   "a ",
                   "."},
        HeaderCase{"BareLineFeeds",
                   "Subject: a\nX: b\r\n\n.\n",
                   {"Subject: a", "X: b"},
                   "a",
                   "."},
        HeaderCase{"InnerCarriageReturnKept",
                   "Subject: a\rb\r\n\r\n.\r\n",
                   {"Subject: a\rb"},
                   "a\rb",
                   "."},
        HeaderCase{"DecodedSubjectRawLine",
                   "Subject: =?ISO-8859-1?Q?a=3Db_c?=\r\n\r\n.\r\n",
                   {"Subject: =?ISO-8859-1?Q?a=3Db_c?="},
                   "a=b c",
                   "."},
        // With the answer's end line given: a block that is the whole
        // answer ends there, and the fields are filled.
        HeaderCase{"HeaderOnlyEndedByAnswerEnd",
                   "Subject: a\r\nTo: b\r\n.\r\nnext\r\n",
                   {"Subject: a", "To: b"},
                   "a",
                   "next",
                   true,
                   true},
        HeaderCase{"EmptyLineStillEndsFirst",
                   "Subject: a\r\n\r\n.\r\n",
                   {"Subject: a"},
                   "a",
                   ".",
                   true,
                   false},
        HeaderCase{"StuffedDotIsNoAnswerEnd",
                   "..\r\nSubject: a\r\n.\r\nnext\r\n",
                   {".", "Subject: a"},
                   "a",
                   "next",
                   true,
                   true},
        HeaderCase{"NothingBeforeAnswerEnd",
                   ".\r\nnext\r\n",
                   {},
                   "",
                   "next",
                   true,
                   true}),
    [](const auto& info) { return std::string(info.param.name); });

// Lines are appended after those already held, and Subject comes out as "old", from the earlier
// line.
TEST_F(MessageClientTest, AppendsAfterLinesAlreadyHeld) {
  server_.Send("Subject: new\r\n\r\n").Stall(-1);
  Connect();
  message_.HeaderLines().Add("Subject: old");
  client_.ReadMessageHeader(message_, "");
  EXPECT_EQ(LinesOf(message_.HeaderLines()),
            (std::vector<std::string>{"Subject: old", "Subject: new"}));
  EXPECT_EQ(message_.Subject(), "old");
}

TEST_F(MessageClientTest, OtherEndMarkerEndsTheBlock) {
  server_.Send("A: 1\r\n\r\nEND\r\nafter\r\n").Stall(-1);
  Connect();
  // With "END" as the marker, the empty line is data, stored as "", and only END ends the block.
  client_.ReadMessageHeader(message_, "END");
  EXPECT_EQ(LinesOf(message_.HeaderLines()),
            (std::vector<std::string>{"A: 1", ""}));
  EXPECT_EQ(client_.ReadLine(), "after");
}

// The connection closes before the empty line: the lines read stay stored, but the fields are not
// filled, so Subject stays empty.
TEST_F(MessageClientTest, ClosedConnectionKeepsLinesAndSkipsFilling) {
  server_.Send("Subject: a\r\nTo: b\r\n").Close();
  Connect();
  EXPECT_THROW(client_.ReadMessageHeader(message_, ""),
               EIdConnClosedGracefully);
  EXPECT_EQ(LinesOf(message_.HeaderLines()),
            (std::vector<std::string>{"Subject: a", "To: b"}));
  EXPECT_EQ(message_.Subject(), "");
}

// The bad encoded word raises EConvertError only after all three lines and the empty line were
// read; Content-Type is already filled, and "." is left unread.
TEST_F(MessageClientTest, BadEncodedWordFailsAfterWholeBlockStored) {
  server_
      .Send(
          "Content-Type: text/plain\r\nSubject: =?ISO-8859-1?Q?a=ZZ?=\r\nX: "
          "y\r\n\r\n.\r\n")
      .Stall(-1);
  Connect();
  EXPECT_THROW(client_.ReadMessageHeader(message_, ""), EConvertError);
  EXPECT_EQ(message_.HeaderLines().Count(), 3);
  EXPECT_EQ(message_.ContentType(), "text/plain");
  EXPECT_EQ(client_.ReadLine(), ".");
}

}  // namespace
