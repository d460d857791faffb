// Reading multi-line answers into their destinations.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "net/exceptions.h"
#include "tests/support/client_fixture.h"

namespace {

// Copies a TStrings into a vector so whole lists compare in one EXPECT_EQ.
std::vector<std::string> Lines(const TStrings& list) {
  std::vector<std::string> lines;
  for (int i = 0; i < list.Count(); ++i) lines.push_back(list[i]);
  return lines;
}

// wire is the answer up to and including its delimiter line; appended lists what CaptureLines
// should add after the list's existing entry.
struct CaptureCase {
  const char* name;
  std::string wire;
  std::string delimiter;
  bool reduce_dots;
  std::vector<std::string> appended;
};

class CaptureRows : public ClientFixture,
                    public ::testing::WithParamInterface<CaptureCase> {};

TEST_P(CaptureRows, AppendsTheLinesBeforeTheDelimiter) {
  const CaptureCase& row = GetParam();
  server().Send(row.wire + "next\r\n").Stall(-1);
  Connect();
  TStringList list;
  // A line already in the list shows that CaptureLines appends rather than replacing.
  list.Add("kept");
  client().CaptureLines(&list, row.delimiter, row.reduce_dots);
  std::vector<std::string> expected{"kept"};
  expected.insert(expected.end(), row.appended.begin(), row.appended.end());
  EXPECT_EQ(Lines(list), expected);
  // The delimiter line was consumed, nothing after it.
  EXPECT_EQ(client().ReadLine(), "next");
}

// Dot reduction removes one dot only from a line that starts with two ("...y" becomes "..y", while
// ".z" stays). A line matches the delimiter only whole and case-sensitively, and a bare LF ends a
// line. An empty delimiter ends at the empty line, so a "." there is data. High bytes pass through
// unchanged.
INSTANTIATE_TEST_SUITE_P(
    Answers, CaptureRows,
    ::testing::Values(
        CaptureCase{"Plain", "A\r\nB\r\n.\r\n", ".", false, {"A", "B"}},
        CaptureCase{"TwoDotsKept", "..\r\n.\r\n", ".", false, {".."}},
        CaptureCase{"TwoDotsReduced", "..\r\n.\r\n", ".", true, {"."}},
        CaptureCase{"DotsKept",
                    "..x\r\n...y\r\n.z\r\n.\r\n",
                    ".",
                    false,
                    {"..x", "...y", ".z"}},
        CaptureCase{"DotsReduced",
                    "..x\r\n...y\r\n.z\r\n.\r\n",
                    ".",
                    true,
                    {".x", "..y", ".z"}},
        CaptureCase{"EmptyLine", "\r\n.\r\n", ".", false, {""}},
        CaptureCase{"SpaceDotIsNoDelimiter", " .\r\n.\r\n", ".", false, {" ."}},
        CaptureCase{"DelimiterFirst", ".\r\n", ".", false, {}},
        CaptureCase{"DelimiterWithLfAlone", "A\n.\n", ".", false, {"A"}},
        CaptureCase{"CaseMatters", "END\r\nend\r\n", "end", false, {"END"}},
        CaptureCase{"HeaderBlock",
                    "Subject: x\r\n..y\r\n\r\n",
                    "",
                    true,
                    {"Subject: x", ".y"}},
        CaptureCase{"DotLineInHeaderBlock",
                    "A: b\r\n.\r\n\r\n",
                    "",
                    true,
                    {"A: b", "."}},
        CaptureCase{"Japanese",
                    "\x82\xa0\x82\xa2\r\n.\r\n",
                    ".",
                    true,
                    {"\x82\xa0\x82\xa2"}}),
    [](const auto& info) { return std::string(info.param.name); });

using CaptureTest = ClientFixture;

// Writes go at the stream's position: the six bytes "A\r\nB\r\n" overwrite offsets 2 to 7 and
// leave "89", and the LF-only line is written with CRLF.
TEST_F(CaptureTest, AStreamGetsEachLineWithCrLfAtItsPosition) {
  server().Send("A\r\nB\n.\r\n").Stall(-1);
  Connect();
  TMemoryStream stream;
  stream.Write("0123456789", 10);
  stream.SetPosition(2);
  client().CaptureLines(&stream, ".", true);
  EXPECT_EQ(stream.Data(), "01A\r\nB\r\n89");
}

// With no destination the lines are read and dropped, the delimiter included, so the next read
// gets "after".
TEST_F(CaptureTest, NullConsumesEverythingUpToTheDelimiter) {
  server().Send("A\r\n..\r\n.\r\nafter\r\n").Stall(-1);
  Connect();
  client().CaptureLines(nullptr, ".", true);
  EXPECT_EQ(client().ReadLine(), "after");
}

// A TObject that is neither a list nor a stream, so CaptureLines has nowhere to put a line.
struct Unsupported : TObject {};

// The first answer is only a delimiter, so no line reaches the destination and nothing is raised;
// the second raises on "A" after reading only that line.
TEST_F(CaptureTest, AnUnsupportedDestinationRaisesAtTheFirstLine) {
  server().Send(".\r\nA\r\nB\r\n.\r\n").Stall(-1);
  Connect();
  Unsupported other;
  EXPECT_NO_THROW(client().CaptureLines(&other, ".", true));
  try {
    client().CaptureLines(&other, ".", true);
    FAIL() << "no exception";
  } catch (const EIdObjectTypeNotSupported& e) {
    EXPECT_EQ(e.Message(), "Object type not supported.");
  }
  // The rest of the answer stays unread.
  EXPECT_EQ(client().ReadLine(), "B");
}

// Records the read-work notifications.
struct WorkLog {
  std::vector<std::string> events;
  void Attach(TIdWork& work) {
    // Each event is tagged "r " or "w " by mode; a begin event carries the announced size, and
    // OnWork carries the running total.
    work.OnWorkBegin = [this](TWorkMode mode, std::int64_t size) {
      events.push_back(Tag(mode) + "begin " + std::to_string(size));
    };
    work.OnWork = [this](TWorkMode mode, std::int64_t total) {
      events.push_back(Tag(mode) + std::to_string(total));
    };
    work.OnWorkEnd = [this](TWorkMode mode) {
      events.push_back(Tag(mode) + "end");
    };
  }
  static std::string Tag(TWorkMode mode) {
    return mode == TWorkMode::wmRead ? "r " : "w ";
  }
};

// The span opens at 0 and reports cumulative bytes per line, the delimiter included: "AB\r\n"
// gives 4, "C\n" gives 6, and ".\r\n" gives 9.
TEST_F(CaptureTest, ReportsReadWorkForEveryLineTaken) {
  server().Send("+OK\r\nAB\r\nC\n.\r\n").Stall(-1);
  Connect();
  WorkLog log;
  log.Attach(client().Work());
  EXPECT_EQ(client().ReadLine(), "+OK");  // outside a span: not reported
  TStringList list;
  client().CaptureLines(&list, ".", true);
  EXPECT_EQ(log.events, (std::vector<std::string>{"r begin 0", "r 4", "r 6",
                                                  "r 9", "r end"}));
}

// With a span already open, CaptureLines adds no begin or end of its own and the total runs on: 3
// and 6 for the first answer, then 10 and 13 for the second.
TEST_F(CaptureTest, ASpanOpenedOutsideKeepsCountingAcrossCaptures) {
  server().Send("A\r\n.\r\nBC\r\n.\r\n").Stall(-1);
  Connect();
  WorkLog log;
  log.Attach(client().Work());
  client().Work().BeginWork(TWorkMode::wmRead, 100);
  client().CaptureLines(nullptr, ".", false);
  client().CaptureLines(nullptr, ".", false);
  client().Work().EndWork(TWorkMode::wmRead);
  EXPECT_EQ(log.events, (std::vector<std::string>{"r begin 100", "r 3", "r 6",
                                                  "r 10", "r 13", "r end"}));
}

// The server closes before any delimiter; the two lines already read stay in the list, and the
// work span is still ended.
TEST_F(CaptureTest, AClosedConnectionKeepsDeliveredLinesAndEndsTheWork) {
  server().Send("A\r\nB\r\n").Close();
  Connect();
  WorkLog log;
  log.Attach(client().Work());
  TStringList list;
  EXPECT_THROW(client().CaptureLines(&list, ".", true),
               EIdConnClosedGracefully);
  EXPECT_EQ(Lines(list), (std::vector<std::string>{"A", "B"}));
  EXPECT_EQ(log.events.back(), "r end");
}

TEST_F(CaptureTest, AMessageOfManyLinesArrivingInPieces) {
  std::string wire;
  std::vector<std::string> expected;
  // Every seventh line starts with ".." and is expected with one dot less. Line lengths run from 0
  // to 119, and the 40-byte pieces split lines across reads.
  for (int i = 0; i < 5000; ++i) {
    std::string line =
        (i % 7 == 0 ? ".." : "") + std::string(i % 120, 'a' + i % 26);
    wire += line + "\r\n";
    expected.push_back(i % 7 == 0 ? line.substr(1) : line);
  }
  server().SendSplit(wire + ".\r\n", 40).Stall(-1);
  Connect();
  TStringList list;
  client().CaptureLines(&list, ".", true);
  EXPECT_EQ(Lines(list), expected);
}

// Lines long enough for the list to take over the input buffer's storage,
// next to short ones, sent in one piece so that bytes after the long line
// are buffered when it is taken.
struct LongLineCase {
  const char* name;
  std::string line_end;  // of the long line
  // CrCrLf leaves one CR in the stored line, since only the final CRLF ends it.
  std::string kept_end;  // what of line_end stays in the stored line
  bool dotted;           // the long line starts with ".."
};

class LongLineRows : public ClientFixture,
                     public ::testing::WithParamInterface<LongLineCase> {};

TEST_P(LongLineRows, AreStoredWholeBetweenTheirNeighbours) {
  const LongLineCase& row = GetParam();
  // A 'y' every 4099 bytes makes a misplaced or repeated chunk show up as a mismatch.
  std::string long_line(TStringList::kOwnChunkLine + 12345, 'x');
  for (std::size_t i = 0; i < long_line.size(); i += 4099) long_line[i] = 'y';
  const std::string sent = (row.dotted ? ".." : "") + long_line;
  // The long line appears twice, around "a", and is followed by an empty line, so both a short
  // line right after a taken one and an empty one are checked.
  const std::string wire = "before\r\n" + sent + row.line_end + "a\r\n" + sent +
                           row.line_end + "\r\nafter\r\n.\r\n";
  server().Send(wire + "next\r\n").Stall(-1);
  Connect();
  WorkLog log;
  log.Attach(client().Work());
  TStringList list;
  list.Add("kept");
  client().CaptureLines(&list, ".", true);
  const std::string stored = (row.dotted ? "." : "") + long_line + row.kept_end;
  EXPECT_EQ(Lines(list), (std::vector<std::string>{"kept", "before", stored,
                                                   "a", stored, "", "after"}));
  // Text ends every line with CRLF, the last one included.
  EXPECT_EQ(list.Text(), "kept\r\nbefore\r\n" + stored + "\r\na\r\n" + stored +
                             "\r\n\r\nafter\r\n");
  // Every byte of the answer is counted as read, the taken lines included.
  ASSERT_GE(log.events.size(), 2u);
  // The last OnWork before "r end" must equal the whole answer's size, with "next\r\n" excluded.
  EXPECT_EQ(log.events[log.events.size() - 2],
            "r " + std::to_string(wire.size()));
  EXPECT_EQ(client().ReadLine(), "next");
}

INSTANTIATE_TEST_SUITE_P(
    Lines, LongLineRows,
    ::testing::Values(LongLineCase{"CrLf", "\r\n", "", false},
                      LongLineCase{"LfAlone", "\n", "", false},
                      LongLineCase{"CrCrLf", "\r\r\n", "\r", false},
                      LongLineCase{"DotReduced", "\r\n", "", true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// A stream that records what it gets and how much the input buffer held at
// each write; at the first write it tells the server to go on.
class TPacedStream : public TStream {
 public:
  // Writing "go" at the first write releases the server's ExpectLine, so the rest of a line is
  // sent only once its first part has reached the stream.
  explicit TPacedStream(TIdTCPConnection& client) : client_(client) {}
  void Write(const char* data, std::size_t size) override {
    if (text.empty())
      client_.WriteLine("go");
    text.append(data, size);
    // Records the input buffer's size at each write, to bound how much was held.
    largest_input = std::max(largest_input, client_.InputSize());
  }
  std::string text;
  std::size_t largest_input = 0;

 private:
  TIdTCPConnection& client_;
};

constexpr std::size_t kPart = TIdTCPConnection::kLinePart;

// A line longer than a part: `first` is sent alone, and exactly fills a
// part, so the part ends at a chosen byte; the rest follows once the part
// was written.
struct PartCase {
  const char* name;
  std::string first;
  std::string rest;
  std::string written;  // what the stream gets for the line
};

void PrintTo(const PartCase& row, std::ostream* os) { *os << row.name; }

class LinePartRows : public ClientFixture,
                     public ::testing::WithParamInterface<PartCase> {};

// first fills exactly one kPart, and the server sends rest only after "go"; a client that kept the
// whole line before writing would wait forever.
TEST_P(LinePartRows, GoToAStreamWithoutTheWholeLineBuffered) {
  const PartCase& row = GetParam();
  ASSERT_EQ(row.first.size(), kPart);
  server()
      .Send(row.first)
      .ExpectLine()
      .Send(row.rest + "after\n..\r\n.\r\nnext\r\n")
      .Stall(-1);
  Connect();
  // A line held whole would wait for the server forever; this ends it.
  client().ReadSilenceLimit = 20000;
  TPacedStream stream(client());
  client().CaptureLines(&stream, ".", true);
  // After the row's line, "after\n" comes out with CRLF and "..\r\n" is reduced to ".\r\n".
  EXPECT_EQ(stream.text, row.written + "after\r\n.\r\n");
  // At most one part plus one receive buffer was ever held in input.
  EXPECT_LE(stream.largest_input, kPart + TIdTCPConnection::RecvBufferSize);
  EXPECT_EQ(client().ReadLine(), "next");
}

std::string Xs(std::size_t n) { return std::string(n, 'x'); }

// The rows put the part's end at a CR whose LF follows (giving one CRLF, no stray CR) and at a CR
// followed by data (kept). They also show dots reduced only at the line's start, and a trailing
// "." that is no delimiter.
INSTANTIATE_TEST_SUITE_P(
    Lines, LinePartRows,
    ::testing::Values(
        PartCase{"CrAtThePartEnd", Xs(kPart - 1) + "\r", "\n",
                 Xs(kPart - 1) + "\r\n"},
        PartCase{"CrCrLfAcrossTheEnd", Xs(kPart - 2) + "\r\r", "\n",
                 Xs(kPart - 2) + "\r\r\n"},
        PartCase{"LfAloneAfterTheEnd", Xs(kPart), "\n", Xs(kPart) + "\r\n"},
        PartCase{"CrInsideKept", Xs(kPart - 1) + "\r", "y\r\n",
                 Xs(kPart - 1) + "\ry\r\n"},
        PartCase{"DotsReducedAtTheStartOnly", ".." + Xs(kPart - 2),
                 "..y\r\n", "." + Xs(kPart - 2) + "..y\r\n"},
        PartCase{"EndingInADot", Xs(kPart), ".\r\n", Xs(kPart) + ".\r\n"},
        PartCase{"ManyPartsLong", Xs(kPart), std::string(3 * kPart + 5, 'y') + "\r\n",
                 Xs(kPart) + std::string(3 * kPart + 5, 'y') + "\r\n"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CaptureTest, AStreamGetsLinesWithLfAloneAndCrLfMixed) {
  // The empty line after "B\n" is kept, "..C" loses a dot, and in "D\r\r\n" the first CR stays in
  // the line.
  server().Send("A\r\nB\n\r\n..C\r\nD\r\r\n.\r\n").Stall(-1);
  Connect();
  TMemoryStream stream;
  client().CaptureLines(&stream, ".", true);
  EXPECT_EQ(stream.Data(), "A\r\nB\r\n\r\n.C\r\nD\r\r\n");
}

}  // namespace
