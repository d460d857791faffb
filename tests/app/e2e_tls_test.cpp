// Encrypted sessions against the scripted server, which speaks no TLS: every
// way the upgrade can fail ends as a connection failure (or a time-out)
// before the user name or the password goes out; bad port and TLS settings
// end the run before it connects at all.
#include <gtest/gtest.h>

#include <optional>
#include <utility>

#include "tests/app/e2e_support.h"

namespace e2e {
namespace {

struct TUpgradeCase {
  std::string name;
  std::optional<TReaction> greeting;
  std::vector<std::pair<std::string, TReaction>> reactions;
  std::vector<std::string> args;
  std::string err;
  // The lines the server receives before anything that is not a command
  // (the start of a handshake); all of them when `exact`.
  std::vector<std::string> first_lines;
  bool exact;
};

void PrintTo(const TUpgradeCase& c, std::ostream* os) { *os << c.name; }

// clang-format off
std::vector<TUpgradeCase> UpgradeCases() {
  using R = TReaction;
  const std::string conn = ErrLine(texts::kConnectFailed);
  const std::string timed_out = ErrLine(texts::kTimedOut);
  return {
      {"StlsRefused", {}, {{"STLS", R::Reply("-ERR not offered")}}, {"--starttls"},
       conn, Lines({"STLS", "Quit"}), true},
      {"StlsAnsweredWithoutStatus", {}, {{"STLS", R::Reply("maybe")}}, {"--starttls"},
       conn, Lines({"STLS", "Quit"}), true},
      {"ClosedAfterStls", {}, {{"STLS", R::Close()}}, {"--starttls"}, conn,
       Lines({"STLS"}), true},
      {"ResetAfterStls", {}, {{"STLS", R::Reset()}}, {"--starttls"}, conn,
       Lines({"STLS"}), true},
      {"StlsGreetingRefused", R::Reply("-ERR busy"), {}, {"--starttls"}, conn,
       Lines({"Quit"}), true},
      // Plain text where the server's first handshake record belongs.
      {"PlainGreetingInsteadOfHandshake", {}, {}, {"--tls"}, conn,
       {}, false},
      {"ClosedInsteadOfHandshake", R::Close(), {}, {"--tls"}, conn,
       {}, true},
      {"PlainAfterStlsAccepted", {},
       {{"STLS", R::Close("+OK begin\r\n+OK not TLS at all\r\n")}}, {"--starttls"},
       conn, Lines({"STLS"}), false},
      // The watchdog covers the handshake as it covers every read.
      {"HandshakeStallsImplicit", R::Stall(), {}, {"--tls", "-t", "2"},
       timed_out, {}, false},
      {"HandshakeStallsAfterStls", {}, {{"STLS", R::Stall("+OK begin\r\n")}},
       {"--starttls", "-t", "2"}, timed_out, Lines({"STLS"}), false},
  };
}
// clang-format on

class UpgradeFailureTest : public ::testing::TestWithParam<TUpgradeCase> {};

TEST_P(UpgradeFailureTest, FailsBeforeTheLogin) {
  const TUpgradeCase& c = GetParam();
  TFakePop3Server server(Mailbox(kBox));
  if (c.greeting)
    server.SetGreeting(*c.greeting);
  for (const auto& [command, reaction] : c.reactions)
    server.On(command, reaction);
  server.Start();
  const TRunResult r = RunAgainst(server, c.args);
  // A run that hangs, or waits for the default watchdog instead of failing
  // at once, is killed at the runner's deadline and does not count as exited.
  ExpectExited(r);
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.err, c.err);
  EXPECT_EQ(r.out, "");
  const std::vector<std::string> received = server.Received();
  if (c.exact) {
    EXPECT_EQ(received, c.first_lines);
  } else {
    ASSERT_GE(received.size(), c.first_lines.size());
    EXPECT_EQ(std::vector<std::string>(received.begin(),
                                       received.begin() + c.first_lines.size()),
              c.first_lines);
  }
  for (const std::string& line : received) {
    EXPECT_EQ(line.find("USER "), std::string::npos) << line;
    EXPECT_EQ(line.find("PASS "), std::string::npos) << line;
  }
}

INSTANTIATE_TEST_SUITE_P(Tls, UpgradeFailureTest,
                         ::testing::ValuesIn(UpgradeCases()),
                         [](const auto& info) { return info.param.name; });

// Settings that cannot be used: the connection failure line, and the
// server never hears from the program. A bad port is tried against a
// server on the default port, where a program that fell back to the
// default would connect.
struct TBadSettingCase {
  std::string name;
  std::string ini;  // "-i" file when not empty
  std::vector<std::string> args;
  bool on_standard_port;
};

void PrintTo(const TBadSettingCase& c, std::ostream* os) { *os << c.name; }

class BadSettingTest : public ::testing::TestWithParam<TBadSettingCase> {};

TEST_P(BadSettingTest, EndsBeforeConnecting) {
  const TBadSettingCase& c = GetParam();
  TTempDir dir;
  std::vector<std::string> args = c.args;
  if (!c.ini.empty()) {
    args.push_back("-i");
    args.push_back(dir.Write("bad.ini", "[VELDIN]\n" + c.ini + "\n"));
  }
  TFakePop3Server server(Mailbox(kBox));
  if (!c.on_standard_port) {
    server.Start();
  } else if (!server.StartOnStandardPort()) {
    GTEST_SKIP() << "listening on port 110 needs root";
  }
  const TRunResult r = RunAgainst(server, args);
  ExpectExited(r);
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.err, ErrLine(texts::kConnectFailed));
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(server.Connections(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Tls, BadSettingTest,
    ::testing::Values(
        TBadSettingCase{"PortZero", "", {"--port", "0", "-n"}, true},
        TBadSettingCase{"PortAboveRange", "", {"--port", "70000"}, true},
        TBadSettingCase{"PortNegative", "", {"--port", "-110"}, true},
        TBadSettingCase{"PortZeroWithTls", "", {"--tls", "--port", "0"}, true},
        TBadSettingCase{"IniPortZero", "Port=0", {"-n"}, true},
        TBadSettingCase{"IniPortAboveRange", "Port=65536", {}, true},
        TBadSettingCase{"UnknownTlsValue", "TLS=maybe", {"-n"}, false},
        TBadSettingCase{"TlsValueYesIsNoMode", "TLS=yes", {"-n"}, false}),
    [](const auto& info) { return info.param.name; });

// Plain sessions with the new switches (every run here gives the port): a
// value that looks like a switch is only a value.
// clang-format off
std::vector<TScriptCase> PlainCases() {
  const auto count = AfterLogin({"STAT", "Quit"});
  return {
      {"TlsAsSeparator", {}, {}, {"--starttls", "-b", "--tls", "-n"}, 1, "",
       ErrLine(texts::kConnectFailed), Lines({"STLS", "Quit"})},
      {"TlsAsPassword", {}, {}, {"-p", "--tls", "-n"}, 1, "",
       ErrLine(texts::kConnectFailed), Lines({"USER user", "PASS --tls", "Quit"})},
      {"StarttlsAsCaFile", {}, {}, {"--cafile", "--starttls", "-n"}, 0, "3\r\n", "",
       count},
      {"HelpAsPassword", {}, {}, {"-p", "--help", "-n"}, 1, "",
       ErrLine(texts::kConnectFailed), Lines({"USER user", "PASS --help", "Quit"})},
  };
}
// clang-format on

class PlainWithNewSwitchesTest : public ::testing::TestWithParam<TScriptCase> {
};

TEST_P(PlainWithNewSwitchesTest, SendsAndPrintsAsExpected) {
  RunScriptCase(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Tls, PlainWithNewSwitchesTest,
                         ::testing::ValuesIn(PlainCases()),
                         [](const auto& info) { return info.param.name; });

// Without a port anywhere the run goes to port 110.
TEST(PortTest, DefaultIsTheStandardPort) {
  TFakePop3Server server(Mailbox(kBox));
  if (!server.StartOnStandardPort()) {
    GTEST_SKIP() << "listening on port 110 needs root";
  }
  const TRunResult r =
      RunVeldin({"-s", server.Address(), "-u", "user", "-p", "secret", "-n"});
  ExpectExited(r);
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out, "3\r\n");
  EXPECT_EQ(server.Received(), AfterLogin({"STAT", "Quit"}));
}

TEST(InfoTest, HelpAndVersionPrintOnStandardOutputAndEndWithZero) {
  const TRunResult help = RunVeldin({"-n", "--help", "-s", "127.0.0.1"});
  ExpectExited(help);
  EXPECT_EQ(help.exit_code, 0);
  EXPECT_EQ(help.err, "");
  EXPECT_EQ(help.out.rfind("Usage: veldin ", 0), 0u) << help.out;
  for (const char* item :
       {"--port", "--tls", "--starttls", "--cafile", "-i FILE"}) {
    EXPECT_NE(help.out.find(item), std::string::npos) << item;
  }
  for (unsigned char byte : help.out) {
    EXPECT_LT(byte, 0x80) << "usage text is plain ASCII";
  }

  const TRunResult version = RunVeldin({"--version"});
  ExpectExited(version);
  EXPECT_EQ(version.exit_code, 0);
  EXPECT_EQ(version.err, "");
  EXPECT_EQ(version.out, std::string("veldin ") + VELDIN_VERSION + "\r\n");
}

}  // namespace
}  // namespace e2e
