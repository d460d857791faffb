// The bytes of a form POST: the form encoding and the request around it.
#include <gtest/gtest.h>

#include <string>

#include "net/http/form.h"
#include "net/http/request.h"

namespace {

TEST(FormEncode, KeepsSafeBytesAndEncodesTheRest) {
  struct Case {
    const char* what;
    std::vector<TFormField> fields;
    const char* body;
  };
  const Case cases[] = {
      {"nothing", {}, ""},
      {"plain", {{"a", "b"}}, "a=b"},
      {"two fields", {{"a", "1"}, {"b", "2"}}, "a=1&b=2"},
      {"empty value", {{"a", ""}}, "a="},
      {"kept as they are", {{"k", "AZaz09*-._"}}, "k=AZaz09*-._"},
      {"space", {{"k", "a b"}}, "k=a+b"},
      {"separators", {{"k", "a&b=c+d%e"}}, "k=a%26b%3Dc%2Bd%25e"},
      {"url", {{"scope", "https://host.example/.default"}},
       "scope=https%3A%2F%2Fhost.example%2F.default"},
      {"tilde and slash", {{"k", "~/"}}, "k=%7E%2F"},
      {"control and high bytes", {{"k", std::string_view("\x01\r\n\x7f\x80\xff", 6)}},
       "k=%01%0D%0A%7F%80%FF"},
      {"name encoded too", {{"a b", "c"}}, "a+b=c"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FormEncode(c.fields), c.body) << c.what;
}

TEST(FormatPost, WritesRequestLineHeadersAndBody) {
  THttpsUrl url;
  url.Host = "login.example.net";
  url.Target = "/tenant/token?x=1";
  THttpPost post;
  post.ContentType = "application/x-www-form-urlencoded";
  post.Accept = "application/json";
  post.Body = "a=1&b=2";
  EXPECT_EQ(FormatPost(url, post),
            "POST /tenant/token?x=1 HTTP/1.1\r\n"
            "Host: login.example.net\r\n"
            "Content-Type: application/x-www-form-urlencoded\r\n"
            "Content-Length: 7\r\n"
            "Accept: application/json\r\n"
            "Connection: close\r\n"
            "\r\n"
            "a=1&b=2");

  url.Port = 8443;
  post.Accept = {};
  post.Body = {};
  EXPECT_EQ(FormatPost(url, post),
            "POST /tenant/token?x=1 HTTP/1.1\r\n"
            "Host: login.example.net:8443\r\n"
            "Content-Type: application/x-www-form-urlencoded\r\n"
            "Content-Length: 0\r\n"
            "Connection: close\r\n"
            "\r\n");
}

}  // namespace
