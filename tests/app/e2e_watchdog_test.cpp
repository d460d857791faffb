// The watchdog, silent servers, and line ends in login values, end to end.
#include <gtest/gtest.h>

#include <optional>
#include <utility>

#include "tests/app/e2e_support.h"

namespace e2e {
namespace {

// A run whose watchdog never expires hangs until the runner's deadline
// kills it, which ExpectExited reports; no case measures how long a run took.

// clang-format off
std::vector<TScriptCase> SilenceCases() {
  using R = TReaction;
  const std::string timed_out = ErrLine(texts::kTimedOut);
  const std::string S = "--\r\n";
  return {
      // Armed stretches: the time-out line, exit code 1, no "Quit"
      {"NeverGreets", R::Stall(), {}, {"-t", "1"}, 1, "", timed_out, {}},
      {"GreetingCutShort", R::Stall("+OK rea"), {}, {"-t", "1"}, 1, "", timed_out, {}},
      {"SilentAfterPassword", {}, {{"PASS secret", R::Stall()}}, {"-t", "1"}, 1, "",
       timed_out, Login()},
      {"SilentAfterStat", {}, {{"STAT", R::Stall()}}, {"-n", "-t", "1"}, 1, "",
       timed_out, AfterLogin({"STAT"})},
      {"StallInThirdHeader", {}, {{"TOP 3 0", R::Stall("+OK\r\nSubject: three\r\n")}},
       {"-h", "-b", "--", "-t", "1"}, 1, S + H(1) + S + H(2) + S, timed_out,
       AfterLogin({"STAT", "TOP 1 0", "TOP 2 0", "TOP 3 0"})},
      {"StallInSingleMessage", {}, {{"RETR 2", R::Stall("+OK\r\nSubject: two\r\n")}},
       {"-r", "2", "-d", "-t", "1"}, 1, "", timed_out, AfterLogin({"STAT", "RETR 2"})},
      {"StallInSecondMessageOfLoop", {},
       {{"RETR 2", R::Stall("+OK\r\nSubject: two\r\n\r\n")}}, {"-d", "-t", "1"}, 1,
       P(3), timed_out, AfterLogin({"STAT", "RETR 3", "DELE 3", "RETR 2"})},
      {"StallInSizeLoop", {}, {{"LIST 2", R::Stall()}}, {"-m", "-t", "1"}, 1,
       SizeLine(1) + "Mail No. 2 : ", timed_out,
       AfterLogin({"STAT", "LIST 1", "LIST 2"})},
      // The reply to "DELE" is awaited disarmed; its silence is bounded all
      // the same and counts as a failed deletion.
      {"SilentDeletionInLoop", {}, {{"DELE 3", R::Stall()}}, {"-d", "-t", "1"}, 3,
       P(3), ErrLine(3, texts::kDeleteFailedInLoop),
       AfterLogin({"STAT", "RETR 3", "DELE 3"})},
      {"SilentDeletionSingle", {}, {{"DELE 2", R::Stall()}},
       {"-r", "2", "-d", "-t", "1"}, 3, P(2), ErrLine(2, texts::kDeleteFailed),
       AfterLogin({"STAT", "RETR 2", "DELE 2"})},
      // So is the answer to "Quit" after a deletion was accepted.
      {"SilentQuitAfterDeletion", {}, {{"Quit", R::Stall()}}, {"-d", "-t", "1"}, 3,
       P(3) + P(2) + P(1), ErrLine(1, texts::kDeleteFailedInLoop),
       AfterLogin({"STAT", "RETR 3", "DELE 3", "RETR 2", "DELE 2", "RETR 1", "DELE 1",
                   "Quit"})},
  };
}
// clang-format on

class SilenceTest : public ::testing::TestWithParam<TScriptCase> {};

TEST_P(SilenceTest, EndsInTime) { RunScriptCase(GetParam()); }

INSTANTIATE_TEST_SUITE_P(Watchdog, SilenceTest,
                         ::testing::ValuesIn(SilenceCases()),
                         [](const auto& info) { return info.param.name; });

// A server that never answers the connect: the watchdog ends the connect as
// it ends any other armed wait.
TEST(Watchdog, EndsAConnectThatIsNeverAnswered) {
  TUnansweredAddress unanswered;
  TRunResult r =
      RunVeldin(Concat(ServerSwitches(unanswered),
                       {"-u", "user", "-p", "secret", "-d", "-t", "1"}));
  ExpectExited(r);
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.err, ErrLine(texts::kTimedOut));
  EXPECT_EQ(r.out, "");
}

// Which stretches share one countdown: slow answers (the server waits
// before replying) end the run only when together they outlast the
// countdown within one armed stretch. Load only lengthens a run, so the
// cases that expire are safe from it; a case that must not expire leaves
// most of the countdown free in every stretch and outlasts it only summed
// over several stretches.
constexpr const char* kCountdownSeconds = "4";
// Two of these in one stretch outlast the countdown by a second.
constexpr int kOverHalfMs = 2500;
// One of these leaves 3.2 s of the countdown to the rest of its stretch;
// six of them outlast it.
constexpr int kShortMs = 800;

// Seven small messages, so a loop has enough stretches for the slow answers.
std::vector<std::string> SevenMessages() {
  std::vector<std::string> box;
  for (int n = 1; n <= 7; ++n) {
    const std::string number = std::to_string(n);
    box.push_back("Subject: " + number + "\r\n\r\nbody " + number + "\r\n");
  }
  return box;
}

struct TCountdownCase {
  std::string name;
  std::vector<std::string> slow;  // commands answered after `delay_ms`
  int delay_ms;
  std::vector<std::string> args;
  bool times_out;
  // What the run prints when it does not time out, from the seven messages:
  // whole messages (last first), header blocks or size lines.
  char printed;  // 'P', 'H' or 'M'
};

void PrintTo(const TCountdownCase& c, std::ostream* os) { *os << c.name; }

std::string Expected(const TCountdownCase& c) {
  if (c.times_out)
    return "";
  const std::vector<std::string> box = SevenMessages();
  std::string out;
  for (int i = 0; i < 7; ++i) {
    const int n = c.printed == 'P' ? 7 - i : i + 1;
    const std::string& raw = box[n - 1];
    if (c.printed == 'P')
      out += Printed(raw);
    else if (c.printed == 'H')
      out += HeaderOf(raw);
    else
      out += "Mail No. " + std::to_string(n) + " : " +
             std::to_string(raw.size()) + " bytes\r\n";
  }
  return out;
}

std::vector<std::string> Each(const std::string& command, int from, int to) {
  std::vector<std::string> commands;
  for (int n = from; n <= to; ++n)
    commands.push_back(command + " " + std::to_string(n) +
                       (command == "TOP" ? " 0" : ""));
  return commands;
}

// clang-format off
std::vector<TCountdownCase> CountdownCases() {
  return {
      {"CountModeStaysArmedAfterLogin", {"PASS secret", "STAT"}, kOverHalfMs, {"-n"},
       true, 0},
      {"SingleHeaderSharesLoginCountdown", {"PASS secret", "TOP 2 0"}, kOverHalfMs,
       {"-h", "-r", "2"}, true, 0},
      {"FirstWholeMessageSharesLoginCountdown", {"PASS secret", "RETR 7"},
       kOverHalfMs, {}, true, 0},
      {"LaterWholeMessagesHaveOwnCountdown", Each("RETR", 1, 6), kShortMs, {},
       false, 'P'},
      {"EveryHeaderInLoopHasOwnCountdown",
       Concat({"PASS secret"}, Each("TOP", 1, 7)), kShortMs, {"-h"}, false, 'H'},
      {"EverySizeInLoopHasOwnCountdown",
       Concat({"PASS secret"}, Each("LIST", 1, 7)), kShortMs, {"-m", "-r", "0"},
       false, 'M'},
      {"DeletionRunsDisarmed", Each("DELE", 1, 7), kShortMs, {"-d"}, false, 'P'},
  };
}
// clang-format on

class CountdownTest : public ::testing::TestWithParam<TCountdownCase> {};

TEST_P(CountdownTest, ExpiresOnlyWithinOneArmedStretch) {
  const TCountdownCase& c = GetParam();
  TFakePop3Server server(Mailbox(SevenMessages()));
  for (const std::string& command : c.slow)
    server.DelayBefore(command, c.delay_ms);
  server.Start();
  std::vector<std::string> args = {"-t", kCountdownSeconds};
  args.insert(args.end(), c.args.begin(), c.args.end());
  TRunResult r = RunAgainst(server, args);
  ExpectExited(r);
  EXPECT_EQ(r.exit_code, c.times_out ? 1 : 0);
  EXPECT_EQ(r.err, c.times_out ? ErrLine(texts::kTimedOut) : "");
  EXPECT_EQ(r.out, Expected(c));
}

INSTANTIATE_TEST_SUITE_P(Watchdog, CountdownTest,
                         ::testing::ValuesIn(CountdownCases()),
                         [](const auto& info) { return info.param.name; });

// "Timeout" in an INI file is in milliseconds, hexadecimal allowed.
TEST(WatchdogIniTest, TimeoutFromFileInMilliseconds) {
  TFakePop3Server server(Mailbox(kBox));
  server.SetGreeting(TReaction::Stall());
  server.Start();
  TTempDir dir;
  std::string ini =
      dir.Write("w.ini", "[VELDIN]\nSERVER=" + server.Address() +
                             "\nPort=" + std::to_string(server.Port()) +
                             "\nTimeout=0x3E8\n");
  TRunResult r = RunVeldin({"-i", ini});
  ExpectExited(r);
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.err, ErrLine(texts::kTimedOut));
  EXPECT_EQ(r.out, "");
}

// A run in which every step answers at once is not cut short by a short
// watchdog (three seconds: ample for a few loopback exchanges however
// loaded the machine), nor by none at all.
class QuickRunTest : public ::testing::TestWithParam<std::vector<std::string>> {
};

TEST_P(QuickRunTest, CompletesNormally) {
  TFakePop3Server server(Mailbox(kBox));
  server.Start();
  TRunResult r = RunAgainst(server, GetParam());
  ExpectExited(r);
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out, H(1) + H(2) + H(3));
}

INSTANTIATE_TEST_SUITE_P(
    Watchdog, QuickRunTest,
    ::testing::Values(std::vector<std::string>{"-h", "-t", "3"},
                      std::vector<std::string>{"-h", "-t", "0"},
                      std::vector<std::string>{"-h", "-t", "30"},
                      std::vector<std::string>{"-h", "-t", "4294967"}));

// A line end inside a user name or password would let it carry commands of
// its own; such values are refused before any connection is made.
struct TCredentialCase {
  std::string name;
  std::string user;
  std::string password;
};

void PrintTo(const TCredentialCase& c, std::ostream* os) { *os << c.name; }

class CredentialTest : public ::testing::TestWithParam<TCredentialCase> {};

TEST_P(CredentialTest, RefusedBeforeConnecting) {
  TFakePop3Server server(Mailbox(kBox));
  server.Start();
  TRunResult r =
      RunVeldin(Concat(ServerSwitches(server), {"-u", GetParam().user, "-p",
                                                GetParam().password, "-d"}));
  ExpectExited(r);
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.err, ErrLine(texts::kConnectFailed));
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(server.Connections(), 0);
  EXPECT_EQ(server.Received(), std::vector<std::string>{});
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Login, CredentialTest,
    ::testing::ValuesIn(std::vector<TCredentialCase>{
        {"CarriageReturnInUser", "us\rer", "secret"},
        {"LineFeedInUser", "user\nDELE 1", "secret"},
        {"LineEndAtEndOfUser", "user\r\n", "secret"},
        {"CarriageReturnInPassword", "user", "sec\rret"},
        {"LineFeedInPassword", "user", "secret\nDELE 1"},
        {"LineEndAtStartOfPassword", "user", "\r\nsecret"},
    }),
    [](const auto& info) { return info.param.name; });
// clang-format on

// The same bytes from an INI file, where a reader may also end the value at
// them: either way the login fails before any of them reaches the server.
struct TIniCredentialCase {
  std::string name;
  std::string user;
  std::string password;
};

void PrintTo(const TIniCredentialCase& c, std::ostream* os) { *os << c.name; }

class IniCredentialTest : public ::testing::TestWithParam<TIniCredentialCase> {
};

TEST_P(IniCredentialTest, NothingSmuggledToTheServer) {
  TFakePop3Server server(Mailbox(kBox));
  server.Start();
  TTempDir dir;
  std::string ini = dir.Write(
      "c.ini", "[VELDIN]\nSERVER=" + server.Address() + "\nPort=" +
                   std::to_string(server.Port()) + "\nUSER=" + GetParam().user +
                   "\nPASSWORD=" + GetParam().password + "\nGetNumOnly=1\n");
  TRunResult r = RunVeldin({"-i", ini});
  ExpectExited(r);
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.err, ErrLine(texts::kConnectFailed));
  EXPECT_EQ(r.out, "");
  for (const std::string& line : server.Received()) {
    std::string body = line.substr(0, line.size() - 2);
    EXPECT_EQ(body.find_first_of(std::string("\r\n\0", 3)), std::string::npos)
        << "line sent: " << ::testing::PrintToString(line);
  }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Login, IniCredentialTest,
    ::testing::ValuesIn(std::vector<TIniCredentialCase>{
        {"NulInUser", std::string("us\0er", 5), "secret"},
        {"NulInPassword", "user", std::string("sec\0ret", 7)},
        {"CarriageReturnInUser", "us\rer", "secret"},
        {"CarriageReturnInPassword", "user", "sec\rret"},
    }),
    [](const auto& info) { return info.param.name; });
// clang-format on

}  // namespace
}  // namespace e2e
