// Logging in by each mechanism and with each source of the password, end
// to end: what the server receives, and the run's outcome.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <optional>

#include "tests/app/e2e_support.h"

namespace e2e {
namespace {

// How a run ends: logged in (then "STAT" and "Quit"), refused at the
// login (then "Quit"), or refused before connecting (nothing sent).
enum TEnd { kLogsIn, kRefused, kNeverConnects };

// The password file defaults to "secret\r\n", so cases that give only switches and an ending still
// log in when they point at $F. No ini file is written unless ini has text, and no greeting is set
// unless one is given.
struct TLoginCase {
  TLoginCase(std::string name, std::vector<std::string> args, TEnd end,
             std::vector<std::string> login, std::string file = "secret\r\n",
             std::string ini = "", std::optional<std::string> greeting = {})
      : name(std::move(name)), args(std::move(args)), end(end),
        login(std::move(login)), file(std::move(file)), ini(std::move(ini)),
        greeting(std::move(greeting)) {}

  std::string name;
  std::vector<std::string> args;  // after -s and -u; "$F" is the file's path
  TEnd end;
  std::vector<std::string> login;  // the lines the server receives up to STAT
  std::string file;                // written as pw.txt
  std::string ini;  // when not empty, written as a.ini and passed with -i
  std::optional<std::string> greeting;
};

void PrintTo(const TLoginCase& c, std::ostream* os) { *os << c.name; }

// The angle-bracketed part is the timestamp APOP works from. ApopGreetingWithoutTimestamp keeps
// the server's own greeting, and the server then receives nothing but "Quit".
const std::string kApopGreeting = "+OK ready <1896.697170952@fake>";
// Expected login lines, shared by the cases that log in as the same user with the same secret.
const std::string kPlain = "AUTH PLAIN AHVzZXIAc2VjcmV0";
const std::string kXOAuth2 =
    "AUTH XOAUTH2 dXNlcj11c2VyAWF1dGg9QmVhcmVyIGFjY2Vzcy10b2tlbgEB";

// clang-format off
std::vector<TLoginCase> LoginCases() {
  // The expected lines for runs refused before connecting.
  const std::vector<std::string> nothing;
  // Password sources follow a precedence that does not depend on switch order. In SwitchBeforeFile
  // the file holds "wrong", yet -p secret is used. In FileBeforeCommand the failing command is set
  // aside for the file. A file given on the command line also sets aside the ini PASSWORD. A
  // password file needs a non-empty first line, and a command must both succeed and print
  // something.
  return {
      {"PlainLogsIn", {"--auth", "plain", "-p", "secret"}, kLogsIn, {kPlain}},
      {"MechanismNameWithoutCase", {"--auth", "PLAIN", "-p", "secret"}, kLogsIn, {kPlain}},
      {"PlainWrongPassword", {"--auth", "plain", "-p", "wrong"}, kRefused,
       {"AUTH PLAIN AHVzZXIAd3Jvbmc="}},
      {"XOAuth2LogsIn", {"--auth", "xoauth2", "-p", "access-token"}, kLogsIn, {kXOAuth2}},
      {"XOAuth2RefusedTokenEndsAtTheChallenge", {"--auth", "xoauth2", "-p", "expired"},
       kRefused, {"AUTH XOAUTH2 dXNlcj11c2VyAWF1dGg9QmVhcmVyIGV4cGlyZWQBAQ==", ""}},
      {"OAuthBearerLogsIn", {"--auth", "oauthbearer", "-p", "access-token"}, kLogsIn,
       {"AUTH OAUTHBEARER bixhPXVzZXIsAWF1dGg9QmVhcmVyIGFjY2Vzcy10b2tlbgEB"}},
      {"OAuthBearerRefusedTokenEndsAtTheChallenge",
       {"--auth", "oauthbearer", "-p", "expired"}, kRefused,
       {"AUTH OAUTHBEARER bixhPXVzZXIsAWF1dGg9QmVhcmVyIGV4cGlyZWQBAQ==", "AQ=="}},
      {"ApopLogsIn", {"--auth", "apop", "-p", "secret"}, kLogsIn,
       {"APOP user 3e127418b409f0c4bc32b71e617b0700"}, "", "", kApopGreeting},
      {"ApopWrongPassword", {"--auth", "apop", "-p", "wrong"}, kRefused,
       {"APOP user d1c2cc80f0b6d9910d2c0550dad825c6"}, "", "", kApopGreeting},
      {"ApopGreetingWithoutTimestamp", {"--auth", "apop", "-p", "secret"}, kRefused, {}},
      {"IniMechanism", {}, kLogsIn, {kPlain}, "",
       "[VELDIN]\nAuth=plain\nPASSWORD=secret\n"},
      // Refused before connecting: nothing reaches the server.
      {"UnknownMechanism", {"--auth", "cram-md5", "-p", "secret"}, kNeverConnects, nothing},
      {"TokenMechanismWithoutToken", {"--auth", "xoauth2"}, kNeverConnects, nothing},
      {"TokenRequestOverPlainHttp",
       {"--auth", "xoauth2", "--oauth-token-url", "http://127.0.0.1/token",
        "--oauth-client-id", "id", "--oauth-client-secret", "cs"}, kNeverConnects, nothing},
      // The sources of the password, and which one counts.
      {"PasswordFile", {"--password-file", "$F"}, kLogsIn,
       Lines({"USER user", "PASS secret"})},
      {"PasswordFileWithoutLineEnd", {"--password-file", "$F", "--auth", "plain"},
       kLogsIn, {kPlain}, "secret"},
      {"TokenFromFile", {"--password-file", "$F", "--auth", "xoauth2"}, kLogsIn,
       {kXOAuth2}, "access-token\n"},
      {"EmptyPasswordFile", {"--password-file", "$F"}, kNeverConnects, nothing, ""},
      {"EmptyFirstLineOfPasswordFile", {"--password-file", "$F"}, kNeverConnects, nothing,
       "\r\nsecret\r\n"},
      {"MissingPasswordFile", {"--password-file", "$F.missing"}, kNeverConnects, nothing},
      {"PasswordCommand", {"--password-command", "echo secret"}, kLogsIn,
       Lines({"USER user", "PASS secret"})},
      {"FailingPasswordCommand", {"--password-command", "echo secret&&exit 3"}, kNeverConnects,
       nothing},
      {"SilentPasswordCommand", {"--password-command", "exit 0"}, kNeverConnects, nothing},
      {"SwitchBeforeFile", {"--password-file", "$F", "-p", "secret"}, kLogsIn,
       Lines({"USER user", "PASS secret"}), "wrong\n"},
      {"FileBeforeCommand", {"--password-command", "exit 1", "--password-file", "$F"},
       kLogsIn, Lines({"USER user", "PASS secret"})},
      {"SwitchSourceSetsAsideTheIniPassword", {"--password-file", "$F"}, kLogsIn,
       Lines({"USER user", "PASS secret"}), "secret\n",
       "[VELDIN]\nPASSWORD=wrong\n"},
      {"IniPasswordCommand", {}, kLogsIn, Lines({"USER user", "PASS secret"}), "",
       "[VELDIN]\nPasswordCommand=echo secret\n"},
  };
}
// clang-format on

class MechanismLoginTest : public ::testing::TestWithParam<TLoginCase> {};

TEST_P(MechanismLoginTest, SendsTheMechanismsLinesAndEndsAsTheServerSays) {
  const TLoginCase& c = GetParam();
  TFakePop3Server server(Mailbox(kBox));
  if (c.greeting)
    server.SetGreeting(TReaction::Reply(*c.greeting));
  server.Start();
  TTempDir dir;
  // The file is written even for cases that never name $F.
  const std::string file = dir.Write("pw.txt", c.file);
  std::vector<std::string> args =
      Concat(ServerSwitches(server), {"-u", "user", "-n"});
  if (!c.ini.empty())
    args.insert(args.end(), {"-i", dir.Write("a.ini", c.ini)});
  for (const std::string& a : c.args) {
    // Only an argument starting with "$F" is rewritten, and its tail is kept, so "$F.missing"
    // names a file that does not exist.
    args.push_back(a.rfind("$F", 0) == 0 ? file + a.substr(2) : a);
  }
  const TRunResult r = RunVeldin(args);
  ExpectExited(r);
  std::vector<std::string> received;
  for (const std::string& line : c.login) {
    // Lines gain a CRLF unless they already end in one, so the empty line in the XOAUTH2 refusal
    // becomes the bare "\r\n" that answers the server's challenge.
    received.push_back(line.size() >= 2 && line.substr(line.size() - 2) == kCrLf
                           ? line
                           : line + kCrLf);
  }
  // With -n a logged-in run prints 3, the box's count, and sends STAT then Quit. Otherwise the run
  // fails with exit code 1, and only a refusal by the server adds "Quit".
  if (c.end == kLogsIn) {
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.out, "3\r\n");
    EXPECT_EQ(r.err, "");
    received = Concat(received, Lines({"STAT", "Quit"}));
  } else {
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, ErrLine(texts::kConnectFailed));
    if (c.end == kRefused)
      received = Concat(received, Lines({"Quit"}));
  }
  EXPECT_EQ(server.Received(), received);
  EXPECT_EQ(server.Connections(), c.end == kNeverConnects ? 0 : 1);
}

INSTANTIATE_TEST_SUITE_P(Cases, MechanismLoginTest, ::testing::ValuesIn(LoginCases()),
                         [](const auto& info) { return info.param.name; });

// A token longer than one command line allows goes in a second step; the
// fake server, like some providers, refuses any line above 255 octets.
TEST(LongTokenTest, TakesTwoSteps) {
  TMailbox box = Mailbox(kBox);
  // 1500 octets push a one-line AUTH command past the server's 255-octet limit.
  box.token = std::string(1500, 'T');
  TFakePop3Server server(box);
  server.Start();
  const TRunResult r =
      RunVeldin(Concat(ServerSwitches(server), {"-u", "user", "-n", "--auth",
                                                "oauthbearer", "-p", box.token}));
  ExpectExited(r);
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.out, "3\r\n");
  const std::vector<std::string> received = server.Received();
  // Four lines: the bare AUTH command, the line carrying the token, STAT and one more, which is
  // left unchecked.
  ASSERT_EQ(received.size(), 4u);
  EXPECT_EQ(received[0], "AUTH OAUTHBEARER\r\n");
  EXPECT_GT(received[1].size(), 2000u);
  EXPECT_EQ(received[2], "STAT\r\n");
}

// The command runs with the run's environment.
TEST(PasswordCommandTest, SeesTheRunsEnvironment) {
  TFakePop3Server server(Mailbox(kBox));
  server.Start();
  // Set before the run so the child process, and the command it starts, inherit it.
  ASSERT_EQ(setenv("VELDIN_TEST_PASSWORD", "secret", 1), 0);
  // Under Wine the command uses the %NAME% form of the Windows command shell; otherwise it uses
  // the POSIX shell form.
  const std::string command = UnderWine() ? "echo %VELDIN_TEST_PASSWORD%"
                                          : "echo \"$VELDIN_TEST_PASSWORD\"";
  const TRunResult r =
      RunVeldin(Concat(ServerSwitches(server),
                       {"-u", "user", "-n", "--password-command", command}));
  // Removed right after the run so later tests do not see it.
  unsetenv("VELDIN_TEST_PASSWORD");
  ExpectExited(r);
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(server.Received(), Concat(Login(), Lines({"STAT", "Quit"})));
}

}  // namespace
}  // namespace e2e
