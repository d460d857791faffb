// The token request against a local HTTPS endpoint: the form the endpoint
// receives, the token or its absence, and settings refused before any
// connection.
#include "app/token_fetch.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/fake_https_server.h"
#include "tests/support/test_certificates.h"

namespace {

// Fixture for the token request tests: the certificates are shared by the whole suite through a
// static pointer, while each test gets fresh options and a fresh grant from SetUp.
class TokenFetchTest : public ::testing::Test {
 protected:
  // Certificates are made once for all tests, for the name localhost, and every fake server and
  // the client's CA file are taken from this one set.
  static void SetUpTestSuite() {
    certs_ = new TTestCertificates();
    ASSERT_TRUE(certs_->Make("localhost", "DNS:localhost"));
  }
  static void TearDownTestSuite() { delete certs_; }

  void SetUp() override {
    // The client is given the test CA's file, so the fake server's localhost certificate can be
    // verified against it.
    options_.CAFile = certs_->Path("ca.pem");
    options_.ReadSilenceLimit = 5000;
    grant_.ClientId = "client-id";
    // The blank and the ampersand make the form encoding visible: they must reach the server as
    // '+' and %26.
    grant_.ClientSecret = "client secret&";
    grant_.Scope = "https://outlook.office365.com/.default";
  }
  // Builds the token URL on the fake server's port; each test calls it only after Start.
  std::string UrlOf(const TFakeHttpsServer& server) const {
    return "https://localhost:" + std::to_string(server.Port()) +
           "/tenant/oauth2/v2.0/token";
  }

  static TTestCertificates* certs_;
  THttpsOptions options_;
  TTokenGrant grant_;
};

TTestCertificates* TokenFetchTest::certs_ = nullptr;

TEST_F(TokenFetchTest, PostsTheGrantAndReturnsTheTokenAndItsStatus) {
  TFakeHttpsServer server(certs_->Path("localhost.pem"),
                          certs_->Path("localhost.key"));
  const std::string json =
      R"({"token_type":"Bearer","expires_in":3599,"access_token":"tok.en-1"})";
  // Content-Length is computed from the JSON, so the answer is framed exactly to its body.
  server.Respond("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n"
                 "Content-Length: " +
                 std::to_string(json.size()) + "\r\n\r\n" + json);
  ASSERT_TRUE(server.Start());
  grant_.TokenURL = UrlOf(server);

  int heard = 0;
  // RequireAccessToken hands the HTTP status to the callback and returns the token itself.
  EXPECT_EQ(RequireAccessToken(grant_, options_,
                               [&](int status) { heard = status; }),
            "tok.en-1");
  EXPECT_EQ(heard, 200);
  // The expected form has its fields in a fixed order, with each value encoded: "client secret&"
  // becomes client+secret%26, and the scope's ':' and '/' become %3A and %2F.
  const std::string body =
      "grant_type=client_credentials&client_id=client-id"
      "&client_secret=client+secret%26"
      "&scope=https%3A%2F%2Foutlook.office365.com%2F.default";
  // There is exactly one request, matched byte for byte: the target path taken from the URL, Host
  // with the port, and the Content-Length of the form.
  ASSERT_EQ(server.Requests().size(), 1u);
  EXPECT_EQ(server.Requests()[0],
            "POST /tenant/oauth2/v2.0/token HTTP/1.1\r\n"
            "Host: localhost:" + std::to_string(server.Port()) + "\r\n"
            "Content-Type: application/x-www-form-urlencoded\r\n"
            "Content-Length: " + std::to_string(body.size()) + "\r\n"
            "Accept: application/json\r\n"
            "Connection: close\r\n\r\n" + body);
}

TEST_F(TokenFetchTest, AnAnswerWithoutTokenGivesItsStatusAndNoToken) {
  TFakeHttpsServer server(certs_->Path("localhost.pem"),
                          certs_->Path("localhost.key"));
  // The Content-Length of 26 is the length of the JSON error body that follows.
  server.Respond(
      "HTTP/1.1 401 Unauthorized\r\nContent-Length: 26\r\n\r\n"
      R"({"error":"invalid_client"})");
  ASSERT_TRUE(server.Start());
  grant_.TokenURL = UrlOf(server);

  // The non-throwing form reports a tokenless answer as its status with no token instead of
  // failing.
  const TTokenAnswer answer = FetchAccessToken(grant_, options_);
  EXPECT_EQ(answer.Status, 401);
  EXPECT_EQ(answer.Token, std::nullopt);

  // A login that needs the token hears the status, then the refusal.
  int heard = 0;
  // The throwing form reports the status through the callback first, and only then refuses with
  // ETokenRefused.
  try {
    RequireAccessToken(grant_, options_, [&](int status) { heard = status; });
    ADD_FAILURE() << "an answer without a token passed";
  } catch (const ETokenRefused& e) {
    EXPECT_EQ(e.Message(), "The token endpoint gave no token (HTTP status 401).");
  }
  EXPECT_EQ(heard, 401);
  // Each call sends its own request, so two calls give two requests.
  EXPECT_EQ(server.Requests().size(), 2u);
}

TEST_F(TokenFetchTest, UnusableSettingsAreRefusedBeforeConnecting) {
  TFakeHttpsServer server(certs_->Path("localhost.pem"),
                          certs_->Path("localhost.key"));
  ASSERT_TRUE(server.Start());
  const std::string port = std::to_string(server.Port());
  struct Case {
    const char* what;
    std::string url;
    std::string id;
    std::string secret;
  };
  // Each case breaks one setting: a scheme other than https, an empty URL, an empty client id or
  // an empty client secret.
  const Case cases[] = {
      {"plain http", "http://localhost:" + port + "/token", "id", "secret"},
      {"no URL", "", "id", "secret"},
      {"no client id", "https://localhost:" + port + "/token", "", "secret"},
      {"no client secret", "https://localhost:" + port + "/token", "id", ""},
  };
  for (const Case& c : cases) {
    TTokenGrant grant;
    grant.TokenURL = c.url;
    grant.ClientId = c.id;
    grant.ClientSecret = c.secret;
    // The case's name is printed with a failure, so the setting that was let through is shown.
    EXPECT_THROW(FetchAccessToken(grant, options_), ETokenGrantUnusable)
        << c.what;
  }
  // The server is stopped before its count is read, so a connection made late still counts; zero
  // shows that even the http URL on the live port was refused before any connection.
  server.Stop();
  EXPECT_EQ(server.Connections(), 0);
}

}  // namespace
