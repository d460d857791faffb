// One HTTPS exchange against a local endpoint: the request as the server
// receives it, the response however the server frames and cuts it, and
// every failure of the session or the answer raised as its exception.
#include "net/http/exchange.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "net/exceptions.h"
#include "net/http/request.h"
#include "tests/support/fake_https_server.h"
#include "tests/support/test_certificates.h"

namespace {

// localhost.pem is issued for the name the requests use, other.pem for
// another name; the second folder's CA is one the client does not trust.
class HttpsExchangeTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    certs_ = new TTestCertificates();
    stranger_ = new TTestCertificates();
    ASSERT_TRUE(certs_->Make("localhost", "DNS:localhost"));
    ASSERT_TRUE(certs_->Make("other", "DNS:other.veldin.test"));
    ASSERT_TRUE(stranger_->Make("localhost", "DNS:localhost"));
  }
  static void TearDownTestSuite() {
    delete certs_;
    delete stranger_;
  }

  static THttpsUrl UrlFor(const TFakeHttpsServer& server) {
    THttpsUrl url;
    url.Host = "localhost";
    url.Port = server.Port();
    url.Target = "/tenant/token";
    return url;
  }
  static THttpsOptions Options() {
    THttpsOptions options;
    options.CAFile = certs_->Path("ca.pem");
    // A server that says nothing ends the exchange instead of the test.
    options.ReadSilenceLimit = 5000;
    return options;
  }
  static std::string Request(const THttpsUrl& url) {
    THttpPost post;
    post.ContentType = "application/x-www-form-urlencoded";
    post.Body = "grant_type=client_credentials";
    return FormatPost(url, post);
  }

  static TTestCertificates* certs_;
  static TTestCertificates* stranger_;
};

TTestCertificates* HttpsExchangeTest::certs_ = nullptr;
TTestCertificates* HttpsExchangeTest::stranger_ = nullptr;

TEST_F(HttpsExchangeTest, SendsTheRequestAndReadsEachFraming) {
  struct Case {
    const char* what;
    std::vector<std::string> pieces;
    std::string body;
  };
  const std::string head = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n";
  const Case cases[] = {
      {"by length", {head + "Content-Length: 11\r\n\r\n{\"a\":\"b\"}\r\n"},
       "{\"a\":\"b\"}\r\n"},
      {"by length, in records cut anywhere",
       {head + "Content-Le", "ngth: 4\r\n\r", "\nab", "cd"}, "abcd"},
      {"chunked across records",
       {head + "Transfer-Encoding: chunked\r\n\r\n3\r\nab", "c\r\n2\r\nde\r\n0\r",
        "\n\r\n"},
       "abcde"},
      {"to the end of the session", {head + "\r\n", "all ", "of it"}, "all of it"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TFakeHttpsServer server(certs_->Path("localhost.pem"),
                            certs_->Path("localhost.key"));
    server.Respond(c.pieces);
    ASSERT_TRUE(server.Start());
    const THttpsUrl url = UrlFor(server);
    const THttpResponse response = HttpsExchange(url, Request(url), Options());
    EXPECT_EQ(response.Status, 200);
    EXPECT_EQ(response.HeaderValue("Content-Type"), "application/json");
    EXPECT_EQ(response.Body, c.body);
    EXPECT_EQ(server.Requests(), std::vector<std::string>{Request(url)});
  }
}

TEST_F(HttpsExchangeTest, RaisesForEveryFailureOfSessionOrAnswer) {
  using TSetup = std::function<void(TFakeHttpsServer&, THttpsOptions&)>;
  struct Case {
    const char* what;
    std::string cert;  // in certs_, or in stranger_ with "stranger:"
    TSetup setup;
    std::function<void(const std::function<void()>&)> expect;
    bool request_sent;
  };
  const auto tls_error = [](const std::function<void()>& run) {
    EXPECT_THROW(run(), EIdTLSError);
  };
  const auto protocol_error = [](const std::function<void()>& run) {
    EXPECT_THROW(run(), EIdHTTPProtocolError);
  };
  const auto silence = [](const std::function<void()>& run) {
    try {
      run();
      ADD_FAILURE() << "a silent server gave an answer";
    } catch (const EIdSocketError& e) {
      EXPECT_EQ(e.ErrorNumber(), 10060);
    }
  };
  const Case cases[] = {
      {"certificate of an untrusted CA", "stranger:localhost",
       [](TFakeHttpsServer&, THttpsOptions&) {}, tls_error, false},
      {"certificate for another name", "other",
       [](TFakeHttpsServer&, THttpsOptions&) {}, tls_error, false},
      {"CA file missing", "localhost",
       [](TFakeHttpsServer&, THttpsOptions& o) { o.CAFile += ".missing"; },
       tls_error, false},
      {"closed without an answer", "localhost",
       [](TFakeHttpsServer& s, THttpsOptions&) { s.CloseAtOnce(); },
       protocol_error, true},
      {"cut off in the body", "localhost",
       [](TFakeHttpsServer& s, THttpsOptions&) {
         s.Respond("HTTP/1.1 200 OK\r\nContent-Length: 9\r\n\r\nabc");
       },
       protocol_error, true},
      {"not HTTP", "localhost",
       [](TFakeHttpsServer& s, THttpsOptions&) { s.Respond("+OK POP3\r\n"); },
       protocol_error, true},
      {"body over the limit", "localhost",
       [](TFakeHttpsServer& s, THttpsOptions& o) {
         o.Limits.Body = 8;
         s.Respond("HTTP/1.1 200 OK\r\nContent-Length: 9\r\n\r\n123456789");
       },
       protocol_error, true},
      {"silent server", "localhost",
       [](TFakeHttpsServer& s, THttpsOptions& o) {
         o.ReadSilenceLimit = 500;
         s.Stall();
       },
       silence, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string stranger = "stranger:";
    const bool foreign = c.cert.rfind(stranger, 0) == 0;
    const TTestCertificates& folder = foreign ? *stranger_ : *certs_;
    const std::string name = foreign ? c.cert.substr(stranger.size()) : c.cert;
    TFakeHttpsServer server(folder.Path(name + ".pem"),
                            folder.Path(name + ".key"));
    THttpsOptions options = Options();
    c.setup(server, options);
    ASSERT_TRUE(server.Start());
    const THttpsUrl url = UrlFor(server);
    c.expect([&] { HttpsExchange(url, Request(url), options); });
    server.Stop();
    EXPECT_EQ(server.Requests().size(), c.request_sent ? 1u : 0u);
  }
}

}  // namespace
