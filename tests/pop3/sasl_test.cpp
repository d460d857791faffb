/*
 * Table-driven checks of the SASL response builders and of the APOP timestamp scan. Each case
 * pairs an input with the exact bytes or optional value expected, and every row is checked even
 * after an earlier one fails.
 */
#include "pop3/sasl.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

TEST(SaslTest, ResponsesCarryUserAndSecretByteForByte) {
  using namespace std::string_literals;
  // The s suffix keeps the embedded NUL bytes, where a plain char pointer would end at the first
  // one. The "\x01" "auth" split stops the hex escape from taking the a as another digit.
  struct Case {
    std::string response;
    std::string expected;
  } cases[] = {
      {PlainResponse("user", "secret"), "\0user\0secret"s},
      {PlainResponse("", ""), "\0\0"s},
      {PlainResponse("\x83\x5c", "p w"), "\0\x83\x5c\0p w"s},
      {XOAuth2Response("me@example.com", "ya29.tok"),
       "user=me@example.com\x01" "auth=Bearer ya29.tok\x01\x01"},
      {OAuthBearerResponse("me@example.com", "ya29.tok"),
       "n,a=me@example.com,\x01" "auth=Bearer ya29.tok\x01\x01"},
      // The GS2 header would end at a "," in the name; "=" starts escapes.
      {OAuthBearerResponse("a=b,c", "t"),
       "n,a=a=3Db=2Cc,\x01" "auth=Bearer t\x01\x01"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.response, c.expected);
  }
}

TEST(SaslTest, ApopTimestampIsTheFirstBracketedPart) {
  struct Case {
    const char* greeting;
    std::optional<std::string> timestamp;
  } cases[] = {
      {"+OK POP3 server ready <1896.697170952@dbc.mtview.ca.us>",
       "<1896.697170952@dbc.mtview.ca.us>"},
      {"+OK <a@b> and <c@d>", "<a@b>"},
      {"+OK <>", "<>"},
      {"+OK ready", std::nullopt},
      {"+OK <unclosed", std::nullopt},
      {"+OK closed> only", std::nullopt},
  };
  for (const Case& c : cases) {
    // Streaming the greeting names the failing row in the test output.
    EXPECT_EQ(ApopTimestamp(c.greeting), c.timestamp) << c.greeting;
  }
}

}  // namespace
