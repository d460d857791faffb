// Standard output end to end: what a terminal sees while the run waits, and
// runs whose output cannot be written.
#include <gtest/gtest.h>

#include <optional>
#include <utility>

#include "core/spool.h"
#include "tests/app/e2e_support.h"

namespace e2e {
namespace {

// On a terminal every write statement shows at once. The server goes silent
// at one command and the run is killed once that command has arrived:
// whatever the terminal holds then was delivered before the wait, not by the
// exit.
struct TTerminalCase {
  std::string name;
  std::string silent_at;
  std::vector<std::string> args;
  std::string shown;
};

void PrintTo(const TTerminalCase& c, std::ostream* os) { *os << c.name; }

class TerminalTest : public ::testing::TestWithParam<TTerminalCase> {};

TEST_P(TerminalTest, ShowsEachStatementBeforeWaiting) {
  const TTerminalCase& c = GetParam();
  TFakePop3Server server(Mailbox(kBox));
  server.On(c.silent_at, TReaction::Stall());
  server.Start();
  TRunOptions options;
  options.args =
      Concat(ServerSwitches(server), {"-u", "user", "-p", "secret", "-t", "0"});
  options.args.insert(options.args.end(), c.args.begin(), c.args.end());
  options.stdout_target = TStdoutTarget::kTerminal;
  options.stop_when = [&] { return server.HasReceived(c.silent_at); };
  TRunResult r = RunProgram(kProgram, options);
  EXPECT_TRUE(r.killed) << "the run should still be waiting for the server";
  EXPECT_EQ(ShownOnTerminal(r.out), c.shown);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Console, TerminalTest,
    ::testing::ValuesIn(std::vector<TTerminalCase>{
        {"SizeLineStartShownWhileSizeIsFetched", "LIST 2", {"-m"},
         SizeLine(1) + "Mail No. 2 : "},
        {"MessageShownBeforeNextFetch", "RETR 2", {"-b", "--"}, "--\r\n" + P(3) + "--\r\n"},
        {"MessageShownBeforeDeletion", "DELE 3", {"-d"}, P(3)},
    }),
    [](const auto& info) { return info.param.name; });
// clang-format on

// Standard output that cannot be written: the run fails with exit code 1,
// never by a signal, and no message is deleted that may not have reached
// the output.
struct TWriteFailCase {
  std::string name;
  TStdoutTarget target;
  std::vector<std::string> args;
  // 0: the standard box; else three messages of this size.
  std::size_t size;
  std::optional<std::vector<std::string>> received;  // when it is certain
};

void PrintTo(const TWriteFailCase& c, std::ostream* os) { *os << c.name; }

// Bigger than any pipe or output buffer.
constexpr std::size_t kLarge = 300000;
// Bigger than the memory a message may take: it waits in a spool file and
// goes out by the system's own copy.
constexpr std::size_t kSpooled = TSpool::kMemory + 100000;

std::string LargeMessage(int n, std::size_t size) {
  std::string raw = "Subject: large " + std::to_string(n) + "\r\n\r\n";
  while (raw.size() < size)
    raw += "0123456789 abcdefghijklmnopqrstuvwxyz\r\n";
  return raw;
}

// clang-format off
std::vector<TWriteFailCase> WriteFailCases() {
  const auto first_fetch = AfterLogin({"STAT", "RETR 3"});
  const auto single = AfterLogin({"STAT", "RETR 2"});
  std::vector<TWriteFailCase> cases;
  for (auto [target, where] : {std::pair{TStdoutTarget::kDevFull, "DevFull"},
                               std::pair{TStdoutTarget::kClosedPipe, "ClosedPipe"}}) {
    std::string w = where;
    cases.push_back({w + "DeleteLoop", target, {"-d"}, 0, first_fetch});
    cases.push_back({w + "DeleteLoopLarge", target, {"-d"}, kLarge, first_fetch});
    cases.push_back({w + "DeleteLoopSpooled", target, {"-d"}, kSpooled, first_fetch});
    cases.push_back({w + "DeleteSingle", target, {"-d", "-r", "2"}, 0, single});
    cases.push_back({w + "Count", target, {"-n"}, 0, {}});
    cases.push_back({w + "Headers", target, {"-h"}, 0, {}});
    cases.push_back({w + "Sizes", target, {"-m"}, 0, {}});
    cases.push_back({w + "WholeMessages", target, {}, 0, {}});
    cases.push_back({w + "WholeMessagesLarge", target, {}, kLarge, {}});
    cases.push_back({w + "WholeMessagesSpooled", target, {}, kSpooled, {}});
  }
  return cases;
}
// clang-format on

class WriteFailTest : public ::testing::TestWithParam<TWriteFailCase> {};

TEST_P(WriteFailTest, ExitCodeOneAndNothingDeleted) {
  const TWriteFailCase& c = GetParam();
  TFakePop3Server server(Mailbox(
      c.size > 0 ? std::vector<std::string>{LargeMessage(1, c.size),
                                            LargeMessage(2, c.size),
                                            LargeMessage(3, c.size)}
                 : kBox));
  server.Start();
  TRunResult r = RunAgainst(server, c.args, c.target);
  ExpectExited(r);
  EXPECT_EQ(r.exit_code, 1);
  std::vector<std::string> received = server.Received();
  for (const auto& line : received) {
    EXPECT_NE(line.substr(0, 4), "DELE") << "deleted although not written";
  }
  if (c.received) {
    EXPECT_EQ(received, *c.received);
  }
}

INSTANTIATE_TEST_SUITE_P(Output, WriteFailTest,
                         ::testing::ValuesIn(WriteFailCases()),
                         [](const auto& info) { return info.param.name; });

// The error channel cannot be written: the failure line of a refused login
// raises the I/O error, and the report on standard output carries the
// system's error code.
struct TErrorChannelCase {
  std::string name;
  TStdoutTarget target;
  int code;
};

void PrintTo(const TErrorChannelCase& c, std::ostream* os) { *os << c.name; }

class ErrorChannelFailTest
    : public ::testing::TestWithParam<TErrorChannelCase> {};

TEST_P(ErrorChannelFailTest, FailureLineEndsInReport) {
  TFakePop3Server server(Mailbox(kBox));
  server.Start();
  TRunOptions options;
  options.args = Concat(ServerSwitches(server), {"-u", "user", "-p", "wrong"});
  options.stderr_target = GetParam().target;
  TRunResult r = RunProgram(kProgram, options);
  ExpectExited(r);
  EXPECT_EQ(r.exit_code, 1);
  std::string io_error = texts::kIoErrorFormat;
  io_error.replace(io_error.find("%d"), 2, std::to_string(GetParam().code));
  ExpectReport(r.out, "", "EInOutError", io_error);
}

INSTANTIATE_TEST_SUITE_P(Output, ErrorChannelFailTest,
                         ::testing::ValuesIn(std::vector<TErrorChannelCase>{
                             {"ClosedPipe", TStdoutTarget::kClosedPipe,
                              ClosedPipeError()},
                             {"DevFull", TStdoutTarget::kDevFull, 112},
                         }),
                         [](const auto& info) { return info.param.name; });

// Messages whose lines are commands: printed into a socket they would make
// the server delete what the run never fetched.
std::vector<std::string> CommandLikeMessages() {
  return {"Subject: one\r\n\r\nDELE 2\r\nQUIT\r\n",
          "Subject: two\r\n\r\nDELE 1\r\nRSET\r\n"};
}

// Started without standard output, nothing the run prints can reach a
// reader: it fails as a write does, before it connects.
TEST(ClosedStandardChannel, OutputClosedEndsRunBeforeConnecting) {
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"-d"}, {"-n"}, {"-h", "-r", "1"}}) {
    SCOPED_TRACE(args.front());
    TFakePop3Server server(Mailbox(CommandLikeMessages()));
    server.Start();
    TRunResult r = RunAgainst(server, args, TStdoutTarget::kClosed);
    ExpectExited(r);
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(server.Connections(), 0);
  }
}

// Started without standard error, the run goes on as usual and its failure
// line is lost, never sent to the server.
struct TClosedErrorCase {
  std::string name;
  std::vector<std::pair<std::string, TReaction>> reactions;
  std::vector<std::string> args;
  int exit_code;
  std::string out;
  std::vector<std::string> received;
};

void PrintTo(const TClosedErrorCase& c, std::ostream* os) { *os << c.name; }

class ClosedErrorTest : public ::testing::TestWithParam<TClosedErrorCase> {};

TEST_P(ClosedErrorTest, ServerReceivesOnlyProtocolCommands) {
  const TClosedErrorCase& c = GetParam();
  TFakePop3Server server(Mailbox(CommandLikeMessages()));
  for (const auto& [command, reaction] : c.reactions) {
    server.On(command, reaction);
  }
  server.Start();
  TRunOptions options;
  options.args = Concat(ServerSwitches(server), {"-u", "user", "-p", "secret"});
  options.args.insert(options.args.end(), c.args.begin(), c.args.end());
  options.stderr_target = TStdoutTarget::kClosed;
  TRunResult r = RunProgram(kProgram, options);
  ExpectExited(r);
  EXPECT_EQ(r.exit_code, c.exit_code);
  EXPECT_EQ(r.out, c.out);
  EXPECT_EQ(server.Received(), c.received);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Console, ClosedErrorTest,
    ::testing::ValuesIn(std::vector<TClosedErrorCase>{
        {"NormalRunWithDeletion", {}, {"-d"}, 0,
         Printed(CommandLikeMessages()[1]) + Printed(CommandLikeMessages()[0]),
         AfterLogin({"STAT", "RETR 2", "DELE 2", "RETR 1", "DELE 1", "Quit"})},
        {"FailedFetchLineLost", {{"RETR 1", TReaction::Reply("-ERR gone")}}, {"-d"}, 2,
         Printed(CommandLikeMessages()[1]),
         AfterLogin({"STAT", "RETR 2", "DELE 2", "RETR 1"})},
        {"FailedLoginLineLost", {{"PASS secret", TReaction::Reply("-ERR no")}}, {}, 1, "",
         Lines({"USER user", "PASS secret", "Quit"})},
    }),
    [](const auto& info) { return info.param.name; });
// clang-format on

}  // namespace
}  // namespace e2e
