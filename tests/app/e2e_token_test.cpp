// The access token the program fetches itself, end to end: the grant's
// POST to a local HTTPS token endpoint (a throw-away CA), then the login
// with the token it hands out. A failure of the token request ends the run
// before anything reaches the POP3 server.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/base64.h"
#include "tests/app/e2e_support.h"
#include "tests/support/fake_https_server.h"
#include "tests/support/test_certificates.h"

namespace e2e {
namespace {

const std::string kToken = "tok.en-from-endpoint";
const std::string kScope = "https://outlook.office365.com/.default";

std::string HttpAnswer(const std::string& status, const std::string& json) {
  return "HTTP/1.1 " + status +
         "\r\nContent-Type: application/json\r\nContent-Length: " +
         std::to_string(json.size()) + "\r\n\r\n" + json;
}

const std::string kGranted = HttpAnswer(
    "200 OK", R"({"token_type":"Bearer","expires_in":3599,"access_token":")" +
                  kToken + R"("})");

// The form the endpoint must receive for client secret `secret`.
std::string GrantBody(const std::string& secret) {
  return "grant_type=client_credentials&client_id=app-id&client_secret=" +
         secret + "&scope=https%3A%2F%2Foutlook.office365.com%2F.default";
}

enum TEnd { kLogsIn, kNeverConnects };

struct TTokenCase {
  std::string name;
  std::vector<std::string> args;  // "$F" is the secret file's path,
                                  // "$U" the token URL, "$C" the CA file
  std::string answer;             // what the endpoint answers
  TEnd end;
  // The client secret the endpoint receives; empty: no request arrives.
  std::string secret;
  std::string ini = {};  // when not empty, written as a.ini, passed with -i
};

void PrintTo(const TTokenCase& c, std::ostream* os) { *os << c.name; }

// The token switches, the client secret left to each case.
std::vector<std::string> TokenSwitches(const std::string& mechanism) {
  return {"--auth", mechanism, "--oauth-token-url", "$U",
          "--oauth-client-id", "app-id", "--oauth-scope", kScope,
          "--cafile", "$C"};
}

// clang-format off
std::vector<TTokenCase> TokenCases() {
  const std::vector<std::string> xoauth2 = TokenSwitches("xoauth2");
  return {
      {"SecretFromSwitch", Concat(xoauth2, {"--oauth-client-secret", "cs"}),
       kGranted, kLogsIn, "cs"},
      {"SecretFromFile", Concat(xoauth2, {"--oauth-client-secret-file", "$F"}),
       kGranted, kLogsIn, "from-file"},
      {"SecretFromCommand",
       Concat(xoauth2, {"--oauth-client-secret-command", "echo from-command"}),
       kGranted, kLogsIn, "from-command"},
      {"OAuthBearer",
       Concat(TokenSwitches("oauthbearer"), {"--oauth-client-secret", "cs"}),
       kGranted, kLogsIn, "cs"},
      {"SettingsFromIni", {"--cafile", "$C"}, kGranted, kLogsIn, "from-ini",
       "[VELDIN]\nAuth=xoauth2\nOAuthTokenURL=$U\nOAuthClientId=app-id\n"
       "OAuthClientSecret=from-ini\nOAuthScope=" + kScope + "\n"},
      {"SwitchSecretOverIniSecret",
       {"--cafile", "$C", "--oauth-client-secret-command", "echo from-command"},
       kGranted, kLogsIn, "from-command",
       "[VELDIN]\nAuth=xoauth2\nOAuthTokenURL=$U\nOAuthClientId=app-id\n"
       "OAuthClientSecret=from-ini\nOAuthScope=" + kScope + "\n"},
      // Any password source comes before the token request.
      {"PasswordOverTokenRequest",
       Concat(xoauth2, {"--oauth-client-secret", "cs", "-p", kToken}),
       kGranted, kLogsIn, ""},
      {"EndpointRefuses", Concat(xoauth2, {"--oauth-client-secret", "wrong"}),
       HttpAnswer("401 Unauthorized", R"({"error":"invalid_client"})"),
       kNeverConnects, "wrong"},
      {"AnswerWithoutToken", Concat(xoauth2, {"--oauth-client-secret", "cs"}),
       HttpAnswer("200 OK", R"({"token_type":"Bearer","expires_in":3599})"),
       kNeverConnects, "cs"},
      {"AnswerNotJson", Concat(xoauth2, {"--oauth-client-secret", "cs"}),
       HttpAnswer("200 OK", "access_token=" + kToken), kNeverConnects, "cs"},
      {"FailingSecretCommand",
       Concat(xoauth2, {"--oauth-client-secret-command", "exit 4"}),
       kGranted, kNeverConnects, ""},
      {"MissingSecretFile",
       Concat(xoauth2, {"--oauth-client-secret-file", "$F.missing"}),
       kGranted, kNeverConnects, ""},
  };
}
// clang-format on

// The AUTH line that carries the endpoint's token as user "user".
std::string AuthLine(const TTokenCase& c) {
  const std::string bearer = "\x01" "auth=Bearer " + kToken + "\x01\x01";
  return c.name == "OAuthBearer"
             ? "AUTH OAUTHBEARER " + Base64Encode("n,a=user," + bearer)
             : "AUTH XOAUTH2 " + Base64Encode("user=user" + bearer);
}

class TokenFetchRunTest : public ::testing::TestWithParam<TTokenCase> {
 protected:
  static void SetUpTestSuite() {
    certs_ = new TTestCertificates();
    ASSERT_TRUE(certs_->Make("localhost", "DNS:localhost"));
  }
  static void TearDownTestSuite() { delete certs_; }

  static TTestCertificates* certs_;
};

TTestCertificates* TokenFetchRunTest::certs_ = nullptr;

// `text` with the case's placeholders filled in.
std::string Fill(std::string text, const std::string& placeholder,
                 const std::string& value) {
  for (std::size_t at = text.find(placeholder); at != std::string::npos;
       at = text.find(placeholder, at + value.size())) {
    text.replace(at, placeholder.size(), value);
  }
  return text;
}

TEST_P(TokenFetchRunTest, FetchesTheTokenAndLogsInWithIt) {
  const TTokenCase& c = GetParam();
  TFakeHttpsServer endpoint(certs_->Path("localhost.pem"),
                            certs_->Path("localhost.key"));
  endpoint.Respond(c.answer);
  ASSERT_TRUE(endpoint.Start());
  TMailbox box = Mailbox(kBox);
  box.token = kToken;
  TFakePop3Server server(box);
  server.Start();
  TTempDir dir;
  const std::string url = "https://localhost:" +
                          std::to_string(endpoint.Port()) +
                          "/tenant/oauth2/v2.0/token";
  auto fill = [&](const std::string& text) {
    return Fill(Fill(Fill(text, "$F", dir.Path() + "/secret.txt"), "$U", url),
                "$C", certs_->Path("ca.pem"));
  };
  dir.Write("secret.txt", "from-file\r\n");
  std::vector<std::string> args =
      Concat(ServerSwitches(server), {"-u", "user", "-n"});
  if (!c.ini.empty())
    args.insert(args.end(), {"-i", dir.Write("a.ini", fill(c.ini))});
  for (const std::string& a : c.args)
    args.push_back(fill(a));

  const TRunResult r = RunVeldin(args);
  ExpectExited(r);
  if (c.end == kLogsIn) {
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.out, "3\r\n");
    EXPECT_EQ(r.err, "");
    // The fake server takes only the endpoint's token.
    EXPECT_EQ(server.Received(), Lines({AuthLine(c), "STAT", "Quit"}));
  } else {
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, ErrLine(texts::kConnectFailed));
    EXPECT_EQ(server.Connections(), 0);
  }
  const std::vector<std::string> requests = endpoint.Requests();
  if (c.secret.empty()) {
    EXPECT_TRUE(requests.empty());
  } else {
    ASSERT_EQ(requests.size(), 1u);
    const std::string& request = requests[0];
    EXPECT_EQ(request.rfind("POST /tenant/oauth2/v2.0/token HTTP/1.1\r\n", 0), 0u)
        << request;
    EXPECT_EQ(request.substr(request.find("\r\n\r\n") + 4), GrantBody(c.secret));
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, TokenFetchRunTest, ::testing::ValuesIn(TokenCases()),
                         [](const auto& info) { return info.param.name; });

// An endpoint whose certificate the CA file does not vouch for gets no
// request: the client secret never leaves over an unchecked session.
TEST(TokenFetchTrustTest, UntrustedEndpointGetsNothing) {
  TTestCertificates trusted;
  TTestCertificates other;
  ASSERT_TRUE(trusted.Make("localhost", "DNS:localhost"));
  ASSERT_TRUE(other.Make("localhost", "DNS:localhost"));
  TFakeHttpsServer endpoint(other.Path("localhost.pem"),
                            other.Path("localhost.key"));
  endpoint.Respond(kGranted);
  ASSERT_TRUE(endpoint.Start());
  TFakePop3Server server(Mailbox(kBox));
  server.Start();
  const std::string url =
      "https://localhost:" + std::to_string(endpoint.Port()) + "/token";
  const TRunResult r = RunVeldin(Concat(
      ServerSwitches(server),
      {"-u", "user", "-n", "--auth", "xoauth2", "--oauth-token-url", url,
       "--oauth-client-id", "app-id", "--oauth-client-secret", "cs",
       "--cafile", trusted.Path("ca.pem")}));
  ExpectExited(r);
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.err, ErrLine(texts::kConnectFailed));
  EXPECT_TRUE(endpoint.Requests().empty());
  EXPECT_EQ(server.Connections(), 0);
}

}  // namespace
}  // namespace e2e
