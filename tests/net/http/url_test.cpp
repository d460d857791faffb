// Which token URLs are taken, and how they split into server and target.
#include "net/http/url.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(ParseHttpsUrl, SplitsUsableUrlsIntoServerAndTarget) {
  struct Case {
    const char* text;
    const char* host;
    int port;
    const char* target;
    const char* host_header;
  };
  const Case cases[] = {
      {"https://login.example.net/tenant/oauth2/v2.0/token",
       "login.example.net", 443, "/tenant/oauth2/v2.0/token",
       "login.example.net"},
      {"HTTPS://Host.Example/token", "Host.Example", 443, "/token",
       "Host.Example"},
      {"https://127.0.0.1:8443/t?x=1&y=2", "127.0.0.1", 8443, "/t?x=1&y=2",
       "127.0.0.1:8443"},
      {"https://localhost", "localhost", 443, "/", "localhost"},
      {"https://localhost:443?q", "localhost", 443, "/?q", "localhost"},
      {"https://localhost/token#part", "localhost", 443, "/token",
       "localhost"},
      {"https://localhost:65535/", "localhost", 65535, "/",
       "localhost:65535"},
  };
  for (const Case& c : cases) {
    THttpsUrl url;
    ASSERT_TRUE(ParseHttpsUrl(c.text, url)) << c.text;
    EXPECT_EQ(url.Host, c.host) << c.text;
    EXPECT_EQ(url.Port, c.port) << c.text;
    EXPECT_EQ(url.Target, c.target) << c.text;
    EXPECT_EQ(HostHeader(url), c.host_header) << c.text;
  }
}

TEST(ParseHttpsUrl, RefusesWhatCannotBeRequestedSafely) {
  const std::string refused[] = {
      "http://localhost/token",  // the secret would travel in clear
      "ftp://localhost/token",
      "localhost/token",
      "https:/localhost/token",
      "https://",
      "https:///token",
      "https://:443/token",
      "https://user:pass@localhost/token",
      "https://[::1]/token",
      "https://localhost:0/token",
      "https://localhost:65536/token",
      "https://localhost:/token",
      "https://localhost:44x/token",
      "https://localhost:-1/token",
      "https://localhost/to ken",
      "https://localhost/token\r\nX-Injected: 1",
      "https://localhost/\ttoken",
      std::string("https://localhost/tok\0en", 24),
  };
  for (const std::string& text : refused) {
    THttpsUrl url;
    url.Host = "unchanged";
    EXPECT_FALSE(ParseHttpsUrl(text, url)) << text;
    EXPECT_EQ(url.Host, "unchanged") << text;
  }
}

}  // namespace
