// Line reads and writes of the connection against a scripted server.
#include <gtest/gtest.h>
#include <sys/socket.h>

#include <string>
#include <vector>

#include "net/exceptions.h"
#include "tests/support/client_fixture.h"

namespace {

struct ReadCase {
  const char* name;
  std::string wire;
  int pieces;
  std::string terminator;
  std::vector<std::string> lines;
};

class ReadLineRows : public ClientFixture,
                     public ::testing::WithParamInterface<ReadCase> {};

TEST_P(ReadLineRows, ReturnsEachLineWithoutItsEnd) {
  const ReadCase& row = GetParam();
  server().SendSplit(row.wire, row.pieces).Stall(-1);
  Connect();
  for (const std::string& expected : row.lines) {
    EXPECT_EQ(client().ReadLine(row.terminator), expected);
  }
  EXPECT_EQ(client().InputSize(), 0u);
}

const std::string kLongLine(3 * TIdTCPConnection::RecvBufferSize + 17, 'x');

INSTANTIATE_TEST_SUITE_P(
    Wire, ReadLineRows,
    ::testing::Values(
        ReadCase{"CrLf", "+OK\r\n", 1, "", {"+OK"}},
        ReadCase{"LfAlone", "a\nb\n", 1, "", {"a", "b"}},
        ReadCase{"CrCrLfKeepsOneCr", "a\r\r\n", 1, "", {"a\r"}},
        ReadCase{"LoneCrInsideStays", "a\rb\r\n", 1, "", {"a\rb"}},
        ReadCase{"EmptyLines", "\r\n\n", 1, "", {"", ""}},
        ReadCase{"TwoLinesOneReceive",
                 "first\r\nsecond\r\n",
                 1,
                 "",
                 {"first", "second"}},
        ReadCase{"SplitOverSends",
                 "+OK split line\r\nnext\r\n",
                 9,
                 "",
                 {"+OK split line", "next"}},
        ReadCase{"CrLfSplitBetweenSends", "ab\r\n", 3, "", {"ab"}},
        ReadCase{
            "LongerThanReceiveBlock", kLongLine + "\r\n", 5, "", {kLongLine}},
        ReadCase{"OwnTerminatorKeepsCr", "a\r<>b<>", 1, "<>", {"a\r", "b"}},
        ReadCase{"OwnTerminatorSplitInside", "abc<>", 5, "<>", {"abc"}},
        ReadCase{"OverlappingTerminator", "xyxyz", 5, "xyz", {"xy"}}),
    [](const auto& info) { return std::string(info.param.name); });

using ConnectionTest = ClientFixture;

TEST_F(ConnectionTest, CompleteLinesAreReadAfterTheSocketWasReleased) {
  server().Send("a\r\nb\r\n").Stall(-1);
  Connect();
  EXPECT_EQ(client().ReadLine(), "a");
  client().ReleaseSocket();
  EXPECT_TRUE(client().ClosedFlag());
  EXPECT_EQ(client().ReadLine(), "b");
  EXPECT_THROW(client().ReadLine(), EIdConnClosedGracefully);
}

TEST_F(ConnectionTest, LineThenCloseGivesTheLineThenClosedGracefully) {
  server().Send("last\r\n").Close();
  Connect();
  EXPECT_EQ(client().ReadLine(), "last");
  try {
    client().ReadLine();
    FAIL() << "no exception";
  } catch (const EIdConnClosedGracefully& e) {
    EXPECT_EQ(e.Message(), "Connection Closed Gracefully.");
    EXPECT_STREQ(e.ClassName(), "EIdConnClosedGracefully");
  }
  EXPECT_FALSE(client().Binding().Allocated());
  EXPECT_TRUE(client().ClosedFlag());
}

TEST_F(ConnectionTest, PartialLineThenCloseGivesEmptyTextAndKeepsTheBytes) {
  server().Send("no end").Close();
  Connect();
  EXPECT_EQ(client().ReadLine(), "");
  EXPECT_FALSE(client().Binding().Allocated());
  EXPECT_EQ(client().InputSize(), 6u);
  EXPECT_THROW(client().ReadLine(), EIdConnClosedGracefully);
  EXPECT_EQ(client().InputSize(), 6u);
}

TEST_F(ConnectionTest, ClosedChecksTellBufferedBytesApart) {
  server().Send("partial").Close();
  Connect();
  ASSERT_EQ(client().ReadLine(), "");  // the stream ended; 7 bytes kept
  struct Row {
    bool raise_if_closed, ignore_buffered, raises;
  };
  for (const Row& row : {Row{false, false, false}, Row{false, true, false},
                         Row{true, false, false}, Row{true, true, true}}) {
    bool raised = false;
    try {
      client().CheckClosed(row.raise_if_closed, row.ignore_buffered);
    } catch (const EIdConnClosedGracefully&) {
      raised = true;
    }
    EXPECT_EQ(raised, row.raises)
        << row.raise_if_closed << " " << row.ignore_buffered;
  }
  EXPECT_EQ(client().ReceiveMore(true, 10), 0u);  // bytes buffered: no raise
  EXPECT_FALSE(client().IsConnected());
  client().DiscardFromInput(7);
  EXPECT_EQ(client().ReceiveMore(false, 10), 0u);
  EXPECT_THROW(client().ReceiveMore(true, 10), EIdConnClosedGracefully);
}

TEST_F(ConnectionTest, ResetDuringReadRaisesSocketError10054) {
  server().Stall(50).Reset();
  Connect();
  try {
    client().ReadLine();
    FAIL() << "no exception";
  } catch (const EIdSocketError& e) {
    EXPECT_EQ(e.ErrorNumber(), 10054);
    EXPECT_EQ(e.Message(), "Socket Error # 10054\r\nConnection reset by peer.");
  }
  // Only a shut-down socket is released; a reset leaves the record alone.
  EXPECT_TRUE(client().Binding().Allocated());
  EXPECT_FALSE(client().ClosedFlag());
}

TEST_F(ConnectionTest, FiniteWaitWithoutDataReturnsEmptyAndKeepsPartialBytes) {
  server().Send("part").Stall(-1);
  Connect();
  EXPECT_EQ(client().ReadLine("", 50), "");
  EXPECT_EQ(client().ReceiveMore(true, 20), 0u);
  EXPECT_EQ(client().InputSize(), 4u);
  EXPECT_TRUE(client().Binding().Allocated());
}

TEST_F(ConnectionTest, TakeFromInputBeyondTheBufferRaises) {
  server().Send("abc\r\n").Stall(-1);
  Connect();
  ASSERT_EQ(client().ReadLine("b"), "a");
  try {
    client().TakeFromInput(4);
    FAIL() << "no exception";
  } catch (const EIdNotEnoughDataInBuffer& e) {
    EXPECT_EQ(e.Message(), "Not enough data in buffer.");
  }
  EXPECT_EQ(client().TakeFromInput(3), "c\r\n");
}

TEST_F(ConnectionTest, WritesGoOutByteForByte) {
  server().Stall(-1);
  Connect();
  client().WriteLine("");
  client().WriteText("");
  client().WriteText("A");
  client().WriteLine("B\x82\xa0");
  const std::string big(200000, 'z');
  client().WriteLine(big);
  const std::string expected = "\r\nAB\x82\xa0\r\n" + big + "\r\n";
  ASSERT_TRUE(server().WaitForLines(3, 5000));
  EXPECT_EQ(server().ReceivedBytes(), expected);
}

TEST_F(ConnectionTest, WritingOnAReleasedSocket) {
  server().Stall(-1);
  Connect();
  client().ReleaseSocket();
  EXPECT_NO_THROW(client().WriteText(""));
  EXPECT_NO_THROW(client().WriteBytes(nullptr, 5));
  EXPECT_NO_THROW(client().WriteBytes("abc", 0));
  EXPECT_THROW(client().WriteLine(""), EIdConnClosedGracefully);
}

TEST_F(ConnectionTest, SendAfterShutdownGives10058AndReleasesTheSocket) {
  server().Stall(-1);
  Connect();
  ::shutdown(static_cast<int>(client().Binding().Handle()), SHUT_WR);
  try {
    client().WriteLine("QUIT");
    FAIL() << "no exception";
  } catch (const EIdSocketError& e) {
    EXPECT_EQ(e.ErrorNumber(), 10058);
    EXPECT_EQ(e.Message(),
              "Socket Error # 10058\r\nCannot send or receive after socket is "
              "closed.");
  }
  EXPECT_FALSE(client().Binding().Allocated());
  EXPECT_TRUE(client().ClosedFlag());
}

TEST_F(ConnectionTest,
       WritingToAPeerThatClosedRaisesInsteadOfEndingTheProcess) {
  server().Close();
  Connect();
  ASSERT_TRUE(server().WaitScriptDone(5000));
  std::int32_t number = 0;
  try {
    // The first sends may still be accepted; the peer's reset ends them.
    for (int i = 0; i < 1000; ++i) client().WriteLine(std::string(1000, 'q'));
  } catch (const EIdSocketError& e) {
    number = e.ErrorNumber();
  }
  EXPECT_TRUE(number == 10054 || number == 10058) << number;
}

}  // namespace
