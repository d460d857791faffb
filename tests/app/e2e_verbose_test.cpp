// The trace of --verbose: each login mechanism and each source of its
// secret, and then no secret anywhere in what the run printed, neither as
// it is nor in base64 at any alignment.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/base64.h"
#include "core/md5.h"
#include "tests/app/e2e_support.h"
#include "tests/support/fake_https_server.h"
#include "tests/support/test_certificates.h"

namespace e2e {
namespace {

const std::string kPassword = "pw-Q7vZ-only-here";
const std::string kToken = "tok-K3xW-only-here";
const std::string kLongToken = "tok-L9yU-" + std::string(1200, 'T');
const std::string kClientSecret = "cs-M2pR-only-here";
const std::string kApopGreeting = "+OK ready <1896.697170952@fake>";

// Every way `secret` can show: as it is, and inside any base64 text, at
// each of the three alignments (the characters that also depend on the
// bytes around it left out).
std::vector<std::string> Forms(const std::string& secret) {
  std::vector<std::string> forms = {secret};
  for (std::size_t lead = 0; lead < 3; ++lead) {
    const std::string encoded = Base64Encode(std::string(lead, '\0') + secret);
    const std::size_t skip = lead == 0 ? 0 : 4;
    forms.push_back(encoded.substr(skip, encoded.size() - skip - 4));
  }
  return forms;
}

struct TVerboseCase {
  std::string name;
  std::vector<std::string> args;  // after -s, -u and -n; "$F" the file
  std::string file;               // written as secret.txt
  std::vector<std::string> secrets;
  int exit_code;
  // Lines the trace must hold, each whole.
  std::vector<std::string> trace;
  std::string token = kToken;  // the one the server takes
  std::string greeting = {};   // empty: the server's own
};

void PrintTo(const TVerboseCase& c, std::ostream* os) { *os << c.name; }

// clang-format off
std::vector<TVerboseCase> VerboseCases() {
  const std::string apop_digest =
      Md5Hex("<1896.697170952@fake>" + kPassword);
  return {
      {"UserWithSwitch", {"-p", kPassword}, "", {kPassword}, 0,
       {"> USER user", "> PASS ****", "> STAT", "> Quit"}},
      {"UserWithFile", {"--password-file", "$F"}, kPassword + "\n", {kPassword}, 0,
       {"> PASS ****"}},
      {"UserWithCommand", {"--password-command", "echo " + kPassword}, "",
       {kPassword}, 0, {"> PASS ****"}},
      {"UserWithIni", {"-i", "$F"}, "[VELDIN]\nPASSWORD=" + kPassword + "\n",
       {kPassword}, 0, {"> PASS ****"}},
      {"Plain", {"--auth", "plain", "-p", kPassword}, "", {kPassword}, 0,
       {"> AUTH PLAIN ****"}},
      {"PlainWithIniCommand", {"--auth", "plain", "-i", "$F"},
       "[VELDIN]\nPasswordCommand=echo " + kPassword + "\n", {kPassword}, 0,
       {"> AUTH PLAIN ****"}},
      {"XOAuth2", {"--auth", "xoauth2", "--password-file", "$F"}, kToken + "\n",
       {kToken}, 0, {"> AUTH XOAUTH2 ****"}},
      // The error challenge is answered with an empty line.
      {"XOAuth2Refused", {"--auth", "xoauth2", "-p", kToken + "-expired"}, "",
       {kToken + "-expired"}, 1, {"> AUTH XOAUTH2 ****", "> ", "> Quit"}},
      {"OAuthBearerInTwoSteps", {"--auth", "oauthbearer", "-p", kLongToken}, "",
       {kLongToken, kLongToken.substr(0, 40)}, 0,
       {"> AUTH OAUTHBEARER", "< +", "> ****"}, kLongToken},
      {"Apop", {"--auth", "apop", "-p", kPassword}, "", {kPassword, apop_digest}, 0,
       {"< " + kApopGreeting, "> APOP user ****"}, kToken, kApopGreeting},
  };
}
// clang-format on

// Fails for each form of each secret found in `text`.
void ExpectNoSecret(const std::string& text,
                    const std::vector<std::string>& secrets) {
  for (const std::string& secret : secrets) {
    for (const std::string& form : Forms(secret)) {
      EXPECT_EQ(text.find(form), std::string::npos) << form;
    }
  }
}

// Fails for each of `lines` that the trace does not hold as a whole line.
void ExpectTraceLines(const std::string& err,
                      const std::vector<std::string>& lines) {
  for (const std::string& line : lines) {
    const std::string whole = line + kCrLf;
    const bool found = err.rfind(whole, 0) == 0 ||
                       err.find(kCrLf + whole) != std::string::npos;
    EXPECT_TRUE(found) << line << "\n" << err;
  }
}

class VerboseLoginTest : public ::testing::TestWithParam<TVerboseCase> {};

TEST_P(VerboseLoginTest, TracesTheSessionWithEverySecretMasked) {
  const TVerboseCase& c = GetParam();
  TMailbox box = Mailbox(kBox);
  box.password = kPassword;
  box.token = c.token;
  TFakePop3Server server(box);
  if (!c.greeting.empty())
    server.SetGreeting(TReaction::Reply(c.greeting));
  server.Start();
  TTempDir dir;
  const std::string file = dir.Write("secret.txt", c.file);
  std::vector<std::string> args =
      Concat(ServerSwitches(server), {"-u", "user", "-n", "--verbose"});
  for (const std::string& a : c.args)
    args.push_back(a == "$F" ? file : a);
  const TRunResult r = RunVeldin(args);
  ExpectExited(r);
  EXPECT_EQ(r.exit_code, c.exit_code);
  EXPECT_EQ(r.out, c.exit_code == 0 ? "3\r\n" : "");
  ExpectTraceLines(r.err, c.trace);
  ExpectNoSecret(r.out + r.err, c.secrets);
}

INSTANTIATE_TEST_SUITE_P(Mechanisms, VerboseLoginTest,
                         ::testing::ValuesIn(VerboseCases()),
                         [](const auto& info) { return info.param.name; });

// A count run that logs in with xoauth2 and fetches its token from a local
// endpoint answering `answer`; `secret` gives the client secret.
struct TFetchedTokenRun {
  TRunResult result;
  std::string url;
  std::size_t requests = 0;
};

TFetchedTokenRun RunFetchingToken(const std::string& answer,
                                  TFakePop3Server& server,
                                  std::vector<std::string> secret) {
  TTestCertificates certs;
  EXPECT_TRUE(certs.Make("localhost", "DNS:localhost"));
  TFakeHttpsServer endpoint(certs.Path("localhost.pem"),
                            certs.Path("localhost.key"));
  endpoint.Respond(answer);
  EXPECT_TRUE(endpoint.Start());
  TFetchedTokenRun run;
  run.url = "https://localhost:" + std::to_string(endpoint.Port()) + "/token";
  std::vector<std::string> args = Concat(
      ServerSwitches(server),
      {"-u", "user", "-n", "--verbose", "--auth", "xoauth2",
       "--oauth-token-url", run.url, "--oauth-client-id", "app-id",
       "--cafile", certs.Path("ca.pem")});
  run.result = RunVeldin(Concat(std::move(args), secret));
  run.requests = endpoint.Requests().size();
  return run;
}

// The fetched token's way: the token request's URL, its TLS session and
// status, then the login; neither the client secret nor the token shows.
TEST(VerboseTokenTest, TracesTheRequestWithoutItsSecrets) {
  const std::string json =
      R"({"token_type":"Bearer","access_token":")" + kToken + R"("})";
  TMailbox box = Mailbox(kBox);
  box.token = kToken;
  TFakePop3Server server(box);
  server.Start();
  TTempDir dir;
  const TFetchedTokenRun run = RunFetchingToken(
      "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(json.size()) +
          "\r\n\r\n" + json,
      server,
      {"--oauth-client-secret-file", dir.Write("cs.txt", kClientSecret)});
  const TRunResult& r = run.result;
  ExpectExited(r);
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.out, "3\r\n");
  ExpectTraceLines(r.err, {"token request: POST " + run.url,
                           "token request: HTTP status 200",
                           "> AUTH XOAUTH2 ****"});
  // The version depends on what both ends offer; 1.2 is the least either
  // side accepts.
  EXPECT_TRUE(r.err.find("TLS TLSv1.2 with localhost\r\n") != std::string::npos ||
              r.err.find("TLS TLSv1.3 with localhost\r\n") != std::string::npos)
      << r.err;
  EXPECT_EQ(run.requests, 1u);
  ExpectNoSecret(r.out + r.err, {kClientSecret, kToken});
}

// A refused token request: its status is traced, the run ends before the
// POP3 server hears anything.
TEST(VerboseTokenTest, TracesTheRefusalsStatus) {
  TFakePop3Server server(Mailbox(kBox));
  server.Start();
  const TFetchedTokenRun run = RunFetchingToken(
      "HTTP/1.1 401 Unauthorized\r\nContent-Length: 26\r\n\r\n"
      R"({"error":"invalid_client"})",
      server, {"--oauth-client-secret", kClientSecret});
  const TRunResult& r = run.result;
  ExpectExited(r);
  EXPECT_EQ(r.exit_code, 1);
  ExpectTraceLines(r.err, {"token request: HTTP status 401",
                           texts::kConnectFailed});
  EXPECT_EQ(server.Connections(), 0);
  ExpectNoSecret(r.out + r.err, {kClientSecret});
}

// Commands sent ahead are traced as they go out: each once, in the order
// the server got them; standard output is that of the run without a trace.
TEST(VerbosePipeliningTest, TracesEachCommandOnceAsItWentOut) {
  TMailbox box = Mailbox(kBox);
  box.capabilities = {"PIPELINING"};
  TFakePop3Server untraced(box);
  untraced.Start();
  const TRunResult plain = RunAgainst(untraced, {"--pipelining", "-m"});
  TFakePop3Server server(box);
  server.Start();
  const TRunResult traced = RunAgainst(server, {"--pipelining", "-m", "--verbose"});
  ExpectExited(traced);
  EXPECT_EQ(traced.exit_code, 0);
  EXPECT_EQ(traced.out, plain.out);
  EXPECT_FALSE(server.ReceivedAhead().empty());
  std::vector<std::string> sent;
  for (std::size_t at = 0; at < traced.err.size();) {
    const std::size_t end = traced.err.find(kCrLf, at);
    const std::string line = traced.err.substr(at, end - at);
    if (line.rfind("> ", 0) == 0)
      sent.push_back(line.substr(2) + kCrLf);
    at = end == std::string::npos ? traced.err.size() : end + 2;
  }
  std::vector<std::string> received = server.Received();
  for (std::string& line : received) {
    if (line.rfind("PASS ", 0) == 0)
      line = "PASS ****" + kCrLf;
  }
  EXPECT_EQ(sent, received);
}

}  // namespace
}  // namespace e2e
