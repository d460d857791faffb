// Commands sent ahead of their replies: only to a server that offers it,
// never wedged against a server that writes before it reads, and with the
// outcome of one command at a time whatever the server answers.
#include <gtest/gtest.h>

#include <algorithm>
#include <utility>

#include "tests/app/e2e_support.h"

namespace e2e {
namespace {

const std::vector<std::string> kPipelining = {"TOP", "PIPELINING", "UIDL"};

TMailbox Offering(std::vector<std::string> capabilities,
                  std::vector<std::string> messages = kBox) {
  TMailbox box = Mailbox(std::move(messages));
  box.capabilities = std::move(capabilities);
  return box;
}

std::vector<std::string> Without(std::vector<std::string> lines,
                                 const std::string& line) {
  lines.erase(std::remove(lines.begin(), lines.end(), line), lines.end());
  return lines;
}

struct TOfferCase {
  std::string name;
  std::vector<std::string> capabilities;  // none: "CAPA" is refused
  std::vector<std::string> args;
  std::string out;
  std::vector<std::string> after_stat;  // commands between "STAT" and "Quit"
  bool asks;                            // "CAPA" after the login
  std::vector<std::string> ahead;       // surely sent before a reply
};

void PrintTo(const TOfferCase& c, std::ostream* os) { *os << c.name; }

// clang-format off
std::vector<TOfferCase> OfferCases() {
  const std::string S = "--\r\n";
  const auto retrs = Lines({"RETR 3", "RETR 2", "RETR 1"});
  const auto tops = Lines({"TOP 1 0", "TOP 2 0", "TOP 3 0"});
  const auto lists = Lines({"LIST 1", "LIST 2", "LIST 3"});
  const auto deletes =
      Lines({"RETR 3", "DELE 3", "RETR 2", "DELE 2", "RETR 1", "DELE 1"});
  return {
      // Offered and asked for: the loops go ahead, the first fetch carries
      // the rest; a deletion carries the next fetch.
      {"Whole", kPipelining, {"--pipelining"}, P(3) + P(2) + P(1), retrs, true,
       Lines({"RETR 2", "RETR 1"})},
      {"WholeWithSeparator", kPipelining, {"--pipelining", "-b", "--"},
       S + P(3) + S + P(2) + S + P(1), retrs, true, Lines({"RETR 2", "RETR 1"})},
      {"Headers", kPipelining, {"--pipelining", "-h"}, H(1) + H(2) + H(3), tops,
       true, Lines({"TOP 2 0", "TOP 3 0"})},
      {"Sizes", kPipelining, {"--pipelining", "-m"},
       SizeLine(1) + SizeLine(2) + SizeLine(3), lists, true,
       Lines({"LIST 2", "LIST 3"})},
      {"Deleting", kPipelining, {"--pipelining", "-d"}, P(3) + P(2) + P(1),
       deletes, true, Lines({"RETR 2", "RETR 1"})},
      {"OfferedInLowerCaseWithArguments", {"pipelining x", "TOP"},
       {"--pipelining", "-h"}, H(1) + H(2) + H(3), tops, true,
       Lines({"TOP 2 0", "TOP 3 0"})},
      // One message needs nothing ahead.
      {"OneMessage", kPipelining, {"--pipelining", "-r", "2", "-d"}, P(2),
       Lines({"RETR 2", "DELE 2"}), true, {}},
      // Not offered: one command at a time.
      {"NotOffered", {"TOP", "UIDL"}, {"--pipelining"}, P(3) + P(2) + P(1), retrs,
       true, {}},
      {"NotOfferedOnlyNamedInAnother", {"X-NO-PIPELINING", "PIPELININGS"},
       {"--pipelining", "-h"}, H(1) + H(2) + H(3), tops, true, {}},
      {"CapaRefused", {}, {"--pipelining", "-m"},
       SizeLine(1) + SizeLine(2) + SizeLine(3), lists, true, {}},
      // Not asked for: not a byte more than without the option.
      {"NotAskedFor", kPipelining, {"-d"}, P(3) + P(2) + P(1), deletes, false, {}},
  };
}
// clang-format on

class PipeliningOfferTest : public ::testing::TestWithParam<TOfferCase> {};

TEST_P(PipeliningOfferTest, GoesAheadOnlyWhenOffered) {
  const TOfferCase& c = GetParam();
  TFakePop3Server server(Offering(c.capabilities));
  server.Start();
  TRunResult r = RunAgainst(server, c.args);
  ExpectExited(r);
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out, c.out);
  const auto login = c.asks ? AfterLogin({"CAPA", "STAT"}) : AfterLogin({"STAT"});
  EXPECT_EQ(server.Received(), Concat(Concat(login, c.after_stat), Lines({"Quit"})));
  EXPECT_EQ(server.ReceivedAhead(), c.ahead);
}

INSTANTIATE_TEST_SUITE_P(Offers, PipeliningOfferTest,
                         ::testing::ValuesIn(OfferCases()),
                         [](const auto& info) { return info.param.name; });

// A server that answers everything it has read before it reads again, with
// the smallest buffers: a client that wrote all its commands before reading
// would wait on the server while the server waits on it.
TEST(PipeliningDeadlockTest, ServerWritingMegabytesBeforeReadingIsServed) {
  constexpr int kMessages = 4000;
  std::vector<std::string> messages;
  for (int n = 1; n <= kMessages; ++n) {
    messages.push_back("N: " + std::to_string(n) + "\r\n\r\n" +
                       std::string(2000, static_cast<char>('a' + n % 26)) +
                       "\r\n");
  }
  std::string expected;
  for (auto raw = messages.rbegin(); raw != messages.rend(); ++raw) {
    expected += Printed(*raw);
  }
  TFakePop3Server server(Offering(kPipelining, std::move(messages)));
  server.UseSmallBuffers();
  server.Start();
  TRunResult r = RunAgainst(server, {"--pipelining", "-t", "15"});
  ExpectExited(r);
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_TRUE(r.out == expected) << "standard output differs";
  const std::vector<std::string> received = server.Received();
  ASSERT_EQ(received.size(), 4u + kMessages + 1);
  EXPECT_EQ(received[4 + kMessages - 1], "RETR 1\r\n");
  EXPECT_FALSE(server.ReceivedAhead().empty());
}

// A fault at any place of a loop's pipeline: the run ends exactly as it
// does one command at a time, and sends no deletion that run does not.
struct TFaultCase {
  std::string name;
  std::vector<std::string> args;
  std::string command;
  TReaction reaction;
};

void PrintTo(const TFaultCase& c, std::ostream* os) { *os << c.name; }

std::vector<TFaultCase> FaultCases() {
  struct TMode {
    std::string name;
    std::vector<std::string> args;
    std::vector<std::string> commands;
  };
  const std::vector<TMode> modes = {
      {"Whole", {"-b", "--"}, {"RETR 3", "RETR 2", "RETR 1"}},
      {"Deleting",
       {"-d"},
       {"RETR 3", "DELE 3", "RETR 2", "DELE 2", "RETR 1", "DELE 1"}},
      {"Headers", {"-h"}, {"TOP 1 0", "TOP 2 0", "TOP 3 0"}},
      {"Sizes", {"-m"}, {"LIST 1", "LIST 2", "LIST 3"}},
  };
  using R = TReaction;
  const std::vector<std::pair<std::string, R>> faults = {
      {"Refused", R::Reply("-ERR refused")},
      {"Garbled", R::Reply("* what")},
      {"Closed", R::Close()},
      {"ClosedMidReply", R::Close("+OK\r\nSubject: cut\r\n")},
  };
  // A reset is left out: it may destroy replies that arrived but were not
  // read yet, which one command at a time had read before it sent more.
  std::vector<TFaultCase> cases;
  for (const TMode& mode : modes) {
    for (const std::string& command : mode.commands) {
      for (const auto& [fault, reaction] : faults) {
        std::string name = mode.name + "_" + command + "_" + fault;
        std::replace(name.begin(), name.end(), ' ', '_');
        cases.push_back({name, mode.args, command, reaction});
      }
    }
  }
  return cases;
}

class PipelineFaultTest : public ::testing::TestWithParam<TFaultCase> {};

std::vector<std::string> Deletions(const std::vector<std::string>& lines) {
  std::vector<std::string> deletions;
  for (const std::string& line : lines) {
    if (line.rfind("DELE ", 0) == 0)
      deletions.push_back(line);
  }
  return deletions;
}

TEST_P(PipelineFaultTest, EndsAsOneCommandAtATime) {
  const TFaultCase& c = GetParam();
  struct TRun {
    TRunResult result;
    std::vector<std::string> received;
  };
  auto run = [&c](bool pipelining) {
    TFakePop3Server server(Offering(kPipelining));
    server.On(c.command, c.reaction);
    server.Start();
    std::vector<std::string> args = c.args;
    if (pipelining)
      args.push_back("--pipelining");
    TRun run{RunAgainst(server, args), server.Received()};
    ExpectExited(run.result);
    return run;
  };
  const TRun one = run(false);
  const TRun ahead = run(true);
  EXPECT_EQ(ahead.result.exit_code, one.result.exit_code);
  EXPECT_EQ(ahead.result.out, one.result.out);
  EXPECT_EQ(ahead.result.err, one.result.err);
  EXPECT_EQ(Deletions(ahead.received), Deletions(one.received));
  // What went ahead comes after everything one at a time sent.
  const std::vector<std::string> sent = Without(ahead.received, "CAPA\r\n");
  ASSERT_GE(sent.size(), one.received.size());
  EXPECT_TRUE(std::equal(one.received.begin(), one.received.end(), sent.begin()))
      << ::testing::PrintToString(ahead.received);
}

INSTANTIATE_TEST_SUITE_P(Faults, PipelineFaultTest,
                         ::testing::ValuesIn(FaultCases()),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace e2e
