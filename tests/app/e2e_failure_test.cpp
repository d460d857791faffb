// Server behaviour scripted per command: every way a step can fail, with
// the exact line on standard error, the exit code, what reached standard
// output before the failure and what the server was sent.
#include <gtest/gtest.h>

#include <optional>
#include <utility>

#include "tests/app/e2e_support.h"

namespace e2e {
namespace {

// clang-format off
std::vector<TScriptCase> ScriptCases() {
  using R = TReaction;
  // The -b separator; the loop cases expect it before and after message 3, as in S + P(3) + S.
  const std::string S = "--\r\n";
  // The one standard error line shared by greeting, login and connect failures, all with exit code
  // 1. "Quit" goes out once the server has answered, even with a refusal, but the closed and reset
  // greeting cases expect no lines at all.
  const std::string conn = ErrLine(texts::kConnectFailed);
  // A refusal used for RETR, TOP, LIST and DELE. Size traces: in ListRefusedInLoop message 1's
  // size line is complete and "Mail No. 2 : " is already printed when LIST 2 is refused, so it
  // stays without a line end. A reply "+OK 3 320 octets" is refused, while "+OK 320" and "+OK 2 0"
  // give 320 and 0.
  const R refuse = R::Reply("-ERR refused");
  // Each case lists a name, the greeting reaction, reactions by command, extra switches, the exit
  // code, standard output, the standard error line and the lines the server received. Messages go
  // from the highest number down: in DeleteRefusedInLoop messages 3 and 2 are printed and DELE 2
  // is refused, so exit code 3 names message 2. A "Quit" answer is read only after an accepted
  // DELE, so a silent server costs nothing otherwise, and -m with -d sends no DELE at all. A STAT
  // count of -1 prints nothing, not even a separator.
  return {
      // Connecting and logging in: exit code 1, one line, "Quit" on the way out
      {"WrongPassword", {}, {}, {"-p", "wrong"}, 1, "", conn,
       Lines({"USER user", "PASS wrong", "Quit"})},
      {"UnknownUser", {}, {{"USER user", R::Reply("-ERR who?")}}, {}, 1, "", conn,
       Lines({"USER user", "Quit"})},
      {"NegativeGreeting", R::Reply("-ERR busy"), {}, {}, 1, "", conn, Lines({"Quit"})},
      {"UnrecognisedGreeting", R::Reply("* hello"), {}, {}, 1, "", conn,
       Lines({"Quit"})},
      {"GreetingMissingConnectionClosed", R::Close(), {}, {}, 1, "", conn, {}},
      {"GreetingMissingConnectionReset", R::Reset(), {}, {}, 1, "", conn, {}},
      {"ConnectionClosedAtPassword", {}, {{"PASS secret", R::Close()}}, {}, 1, "",
       conn, Login()},
      {"LowerCaseOkAccepted", R::Reply("+ok hi"), {{"USER user", R::Reply("+ok")}},
       {"-n"}, 0, "3\r\n", "", AfterLogin({"STAT", "Quit"})},
      {"BlankLinesBeforeGreetingSkipped", R::Raw("\r\n  \r\n+OK hi\r\n"), {}, {"-n"}, 0,
       "3\r\n", "", AfterLogin({"STAT", "Quit"})},
      // Whole messages: exit code 2, nothing deleted
      {"RetrRefusedInLoop", {}, {{"RETR 2", refuse}}, {"-b", "--"}, 2, S + P(3) + S,
       ErrLine(2, texts::kReceiveFailed), AfterLogin({"STAT", "RETR 3", "RETR 2"})},
      {"RetrRefusedNothingDeleted", {}, {{"RETR 2", refuse}}, {"-d"}, 2, P(3),
       ErrLine(2, texts::kReceiveFailed),
       AfterLogin({"STAT", "RETR 3", "DELE 3", "RETR 2"})},
      {"RetrNumberAboveCount", {}, {}, {"-r", "12"}, 2, "",
       ErrLine(12, texts::kReceiveFailed), AfterLogin({"STAT", "RETR 12"})},
      {"RetrNumberAboveCountNotDeleted", {}, {}, {"-r", "4", "-d"}, 2, "",
       ErrLine(4, texts::kReceiveFailed), AfterLogin({"STAT", "RETR 4"})},
      {"RetrClosedMidMessage", {},
       {{"RETR 2", R::Close("+OK 99 octets\r\nSubject: two\r\n\r\n")}}, {"-d"}, 2,
       P(3), ErrLine(2, texts::kReceiveFailed),
       AfterLogin({"STAT", "RETR 3", "DELE 3", "RETR 2"})},
      {"RetrResetMidMessage", {}, {{"RETR 3", R::Reset("+OK\r\nSubject: t")}}, {},
       2, "", ErrLine(3, texts::kReceiveFailed), AfterLogin({"STAT", "RETR 3"})},
      // Headers: exit code 2
      {"TopRefusedAtFirst", {}, {{"TOP 1 0", refuse}}, {"-h"}, 2, "",
       ErrLine(1, texts::kHeaderFailed), AfterLogin({"STAT", "TOP 1 0"})},
      {"TopRefusedInLoop", {}, {{"TOP 2 0", refuse}}, {"-h", "-b", "--"}, 2,
       S + H(1) + S, ErrLine(2, texts::kHeaderFailed),
       AfterLogin({"STAT", "TOP 1 0", "TOP 2 0"})},
      {"TopRefusedSingle", {}, {}, {"-h", "-r", "9"}, 2, "",
       ErrLine(9, texts::kHeaderFailed), AfterLogin({"STAT", "TOP 9 0"})},
      {"TopBodyLineInsteadOfEnd", {},
       {{"TOP 2 0", R::Raw("+OK\r\nSubject: two\r\n\r\nbody\r\n.\r\n")}}, {"-h"}, 2,
       H(1), ErrLine(2, texts::kHeaderFailed),
       AfterLogin({"STAT", "TOP 1 0", "TOP 2 0"})},
      {"TopEmptyLinesBeforeEndSkipped", {},
       {{"TOP 1 0", R::Raw("+OK\r\nA: b\r\n\r\n\r\n\r\n.\r\n")}}, {"-h", "-r", "1"},
       0, "A: b\r\n\r\n", "", AfterLogin({"STAT", "TOP 1 0", "Quit"})},
      // Sizes: exit code 2, the started line left open
      {"ListRefusedInLoop", {}, {{"LIST 2", refuse}}, {"-m"}, 2,
       SizeLine(1) + "Mail No. 2 : ", ErrLine(2, texts::kSizeFailed),
       AfterLogin({"STAT", "LIST 1", "LIST 2"})},
      {"ListRefusedSingle", {}, {{"LIST 2", refuse}}, {"-m", "-r", "2"}, 2, "",
       ErrLine(2, texts::kSizeFailed), AfterLogin({"STAT", "LIST 2"})},
      {"ListSizeWithTrailingWord", {}, {{"LIST 3", R::Reply("+OK 3 320 octets")}},
       {"-m", "-r", "3"}, 2, "", ErrLine(3, texts::kSizeFailed),
       AfterLogin({"STAT", "LIST 3"})},
      {"ListWithoutNumber", {}, {{"LIST 1", R::Reply("+OK")}}, {"-m"}, 2,
       "Mail No. 1 : ", ErrLine(1, texts::kSizeFailed),
       AfterLogin({"STAT", "LIST 1"})},
      {"ListBareSize", {}, {{"LIST 2", R::Reply("+OK 320")}}, {"-m", "-r", "2"}, 0,
       "320\r\n", "", AfterLogin({"STAT", "LIST 2", "Quit"})},
      {"ListSizeZero", {}, {{"LIST 2", R::Reply("+OK 2 0")}}, {"-m", "-r", "2"}, 0,
       "0\r\n", "", AfterLogin({"STAT", "LIST 2", "Quit"})},
      {"ListClosed", {}, {{"LIST 1", R::Close()}}, {"-m"}, 2, "Mail No. 1 : ",
       ErrLine(1, texts::kSizeFailed), AfterLogin({"STAT", "LIST 1"})},
      // Deletion: exit code 3, two different texts
      {"DeleteRefusedSingle", {}, {{"DELE 2", refuse}}, {"-r", "2", "-d", "-b", "--"},
       3, P(2), ErrLine(2, texts::kDeleteFailed),
       AfterLogin({"STAT", "RETR 2", "DELE 2"})},
      {"DeleteRefusedInLoop", {}, {{"DELE 2", refuse}}, {"-d"}, 3, P(3) + P(2),
       ErrLine(2, texts::kDeleteFailedInLoop),
       AfterLogin({"STAT", "RETR 3", "DELE 3", "RETR 2", "DELE 2"})},
      {"DeleteClosedInLoop", {}, {{"DELE 3", R::Close()}}, {"-d"}, 3, P(3),
       ErrLine(3, texts::kDeleteFailedInLoop),
       AfterLogin({"STAT", "RETR 3", "DELE 3"})},
      {"DeleteReplyNumericInLoop", {}, {{"DELE 1", R::Reply("250 ok")}}, {"-d"}, 3,
       P(3) + P(2) + P(1), ErrLine(1, texts::kDeleteFailedInLoop),
       AfterLogin({"STAT", "RETR 3", "DELE 3", "RETR 2", "DELE 2", "RETR 1",
                   "DELE 1"})},
      // The answer to "Quit" after an accepted deletion: anything but "+OK"
      // may mean the deletions never happened, exit code 3 with the line of
      // the last message deleted
      {"QuitRefusedAfterDeletionsInLoop", {},
       {{"Quit", R::Close("-ERR some deleted messages not removed\r\n")}}, {"-d"}, 3,
       P(3) + P(2) + P(1), ErrLine(1, texts::kDeleteFailedInLoop),
       AfterLogin({"STAT", "RETR 3", "DELE 3", "RETR 2", "DELE 2", "RETR 1", "DELE 1",
                   "Quit"})},
      {"QuitRefusedAfterSingleDeletion", {}, {{"Quit", R::Close("-ERR not removed\r\n")}},
       {"-r", "2", "-d"}, 3, P(2), ErrLine(2, texts::kDeleteFailed),
       AfterLogin({"STAT", "RETR 2", "DELE 2", "Quit"})},
      {"QuitUnansweredConnectionClosed", {}, {{"Quit", R::Close()}}, {"-r", "3", "-d"}, 3,
       P(3), ErrLine(3, texts::kDeleteFailed), AfterLogin({"STAT", "RETR 3", "DELE 3", "Quit"})},
      {"QuitAcceptedAfterSingleDeletion", {}, {{"Quit", R::Close("+OK 1 removed\r\n")}},
       {"-r", "2", "-d"}, 0, P(2), "", AfterLogin({"STAT", "RETR 2", "DELE 2", "Quit"})},
      // Without an accepted deletion the answer is not read at all
      {"QuitRefusedWithoutDelete", {}, {{"Quit", R::Close("-ERR no\r\n")}}, {"-r", "2"}, 0,
       P(2), "", AfterLogin({"STAT", "RETR 2", "Quit"})},
      {"QuitSilentWithoutDelete", {}, {{"Quit", R::Stall()}}, {"-r", "2"}, 0, P(2), "",
       AfterLogin({"STAT", "RETR 2", "Quit"})},
      {"QuitRefusedDeleteInSizeMode", {}, {{"Quit", R::Close("-ERR no\r\n")}}, {"-m", "-d"},
       0, SizeLine(1) + SizeLine(2) + SizeLine(3), "",
       AfterLogin({"STAT", "LIST 1", "LIST 2", "LIST 3", "Quit"})},
      // The count
      {"CountFromStatIgnoresSize", {}, {{"STAT", R::Reply("+OK 12 999")}}, {"-n"}, 0,
       "12\r\n", "", AfterLogin({"STAT", "Quit"})},
      {"NegativeCountPrintsNothing", {}, {{"STAT", R::Reply("+OK -1 0")}},
       {"-b", "--"}, 0, "", "", AfterLogin({"STAT", "Quit"})},
  };
}
// clang-format on

class ScriptedServerTest : public ::testing::TestWithParam<TScriptCase> {};

TEST_P(ScriptedServerTest, EndsWithExpectedCodeOutputAndCommands) {
  // Each case above is carried out by RunScriptCase.
  RunScriptCase(GetParam());
}

// Test names come from each case's name field, so those names must differ.
INSTANTIATE_TEST_SUITE_P(Steps, ScriptedServerTest,
                         ::testing::ValuesIn(ScriptCases()),
                         [](const auto& info) { return info.param.name; });

// The address refuses the connection itself, so no greeting or login takes place.
TEST(ConnectTest, RefusedConnectionIsAConnectError) {
  TRefusingAddress nobody;
  TRunResult r =
      RunVeldin(Concat(ServerSwitches(nobody), {"-u", "user", "-p", "secret"}));
  ExpectExited(r);
  EXPECT_EQ(r.exit_code, 1);
  // This is the same line a refused login gives, so standard error alone does not tell the two
  // apart.
  EXPECT_EQ(r.err, ErrLine(texts::kConnectFailed));
  EXPECT_EQ(r.out, "");
}

// Failures no step catches: the report on standard output, nothing on
// standard error, exit code 1.
std::string NotAnInteger(const std::string& text) {
  // Puts the text where %s stands in the format: NotAnInteger("abc") gives the format with abc in
  // place of %s, and "" leaves nothing there.
  std::string format = texts::kNotAnInteger;
  return format.replace(format.find("%s"), 2, text);
}

// One failure that ends the run through the report: class_name and message are what ExpectReport
// looks for on standard output.
struct TReportCase {
  std::string name;
  std::optional<TReaction> stat;  // the answer to "STAT"
  std::vector<std::string> args;
  std::string class_name;
  std::string message;
  bool connects;  // whether the run gets as far as the server
};

void PrintTo(const TReportCase& c, std::ostream* os) { *os << c.name; }

// The server resets the connection instead of answering "STAT": the
// socket error, unless the system reads a reset as an orderly close.
TReportCase ResetAtStat() {
  // Starts with an empty class and message and fills them from ResetError(). A value of 0 means
  // the system reads a reset as an orderly close, so the same report as StatConnectionClosed is
  // expected. Any other value goes into the socket error text, followed by "\r\nConnection reset
  // by peer.".
  TReportCase c{"StatConnectionReset", TReaction::Reset(), {}, "", "", true};
  if (ResetError() == 0) {
    c.class_name = "EIdConnClosedGracefully";
    c.message = "Connection Closed Gracefully.";
  } else {
    c.class_name = "EIdSocketError";
    c.message = "Socket Error # " + std::to_string(ResetError()) +
                "\r\nConnection reset by peer.";
  }
  return c;
}

// clang-format off
std::vector<TReportCase> ReportCases() {
  using R = TReaction;
  // Worked ranges: 2147483648 is one above the largest 32-bit signed int, so -r refuses it. For -t
  // the case names place 4294968 just past what fits once scaled to milliseconds: 4294968 × 1000 =
  // 4294968000, above 4294967295. -1 and a 20-digit number are refused the same way. A switch at
  // the end of the list with no value reads as an empty number. STAT answers with a missing field
  // or with two spaces also fail on an empty number.
  return {
      {"StatRefused", R::Reply("-ERR mailbox locked"), {}, "EIdProtocolReplyError",
       "-ERR mailbox locked", true},
      {"StatWithoutSize", R::Reply("+OK 2"), {"-n"}, "EConvertError",
       NotAnInteger(""), true},
      {"StatTwoSpaces", R::Reply("+OK  2 320"), {}, "EConvertError",
       NotAnInteger(""), true},
      {"StatCountNotANumber", R::Reply("+OK two 320"), {}, "EConvertError",
       NotAnInteger("two"), true},
      {"StatConnectionClosed", R::Close(), {}, "EIdConnClosedGracefully",
       "Connection Closed Gracefully.", true},
      ResetAtStat(),
      {"NumberNotAnInteger", {}, {"-r", "abc"}, "EConvertError", NotAnInteger("abc"),
       false},
      {"NumberWithTrailingLetter", {}, {"-r", "7x"}, "EConvertError",
       NotAnInteger("7x"), false},
      {"NumberOutOfRange", {}, {"-r", "2147483648"}, "EConvertError",
       NotAnInteger("2147483648"), false},
      {"NumberEmpty", {}, {"-r", ""}, "EConvertError", NotAnInteger(""), false},
      {"PortNotAnInteger", {}, {"--port", "pop3"}, "EConvertError",
       NotAnInteger("pop3"), false},
      {"PortMissingAtEnd", {}, {"--port"}, "EConvertError", NotAnInteger(""), false},
      {"NumberMissingAtEnd", {}, {"-r"}, "EConvertError", NotAnInteger(""), false},
      {"TimeoutNotAnInteger", {}, {"-t", "1.5"}, "EConvertError",
       NotAnInteger("1.5"), false},
      {"TimeoutMissingAtEnd", {}, {"-t"}, "EConvertError", NotAnInteger(""), false},
      // Milliseconds that do not fit the watchdog's 32 bits are refused
      // rather than wrapped into some other time-out.
      {"TimeoutNegative", {}, {"-t", "-1"}, "EConvertError", NotAnInteger("-1"),
       false},
      {"TimeoutAbove32BitsOfMilliseconds", {}, {"-t", "4294968"}, "EConvertError",
       NotAnInteger("4294968"), false},
      {"TimeoutBeyond64Bits", {}, {"-t", "99999999999999999999"}, "EConvertError",
       NotAnInteger("99999999999999999999"), false},
  };
}
// clang-format on

class ReportTest : public ::testing::TestWithParam<TReportCase> {};

TEST_P(ReportTest, ReportOnStandardOutputOnly) {
  const TReportCase& c = GetParam();
  TFakePop3Server server(Mailbox(kBox));
  // Only cases that reach the server set a STAT answer; the rest fail on their switches first.
  if (c.stat)
    server.On("STAT", *c.stat);
  server.Start();
  TRunResult r = RunAgainst(server, c.args);
  ExpectExited(r);
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.err, "");
  ExpectReport(r.out, "", c.class_name, c.message);
  // A run that reached the server stops right after STAT, with no "Quit"; one that failed on a
  // switch never connected.
  if (c.connects) {
    // No "Quit" on this way out.
    EXPECT_EQ(server.Received(), AfterLogin({"STAT"}));
  } else {
    EXPECT_EQ(server.Connections(), 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Uncaught, ReportTest,
                         ::testing::ValuesIn(ReportCases()),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace e2e
