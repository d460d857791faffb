// The client-credentials grant: the form it sends and the token it takes
// from each kind of answer.
#include "app/token_grant.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

// The fields come in the order grant_type, client_id, client_secret, scope; in values, '+', '/',
// '&', '=' and '~' are percent-encoded and a blank becomes '+', while the id's '-' is kept.
TEST(TokenRequestBody, CarriesTheGrantEncoded) {
  TTokenGrant grant;
  grant.ClientId = "0f1e2d3c-aaaa-bbbb";
  grant.ClientSecret = "s3cr+t/&=~ value";
  grant.Scope = "https://outlook.office365.com/.default";
  EXPECT_EQ(TokenRequestBody(grant),
            "grant_type=client_credentials&client_id=0f1e2d3c-aaaa-bbbb"
            "&client_secret=s3cr%2Bt%2F%26%3D%7E+value"
            "&scope=https%3A%2F%2Foutlook.office365.com%2F.default");

  // An empty scope leaves out the whole scope field rather than sending it empty.
  grant.Scope.clear();
  EXPECT_EQ(TokenRequestBody(grant),
            "grant_type=client_credentials&client_id=0f1e2d3c-aaaa-bbbb"
            "&client_secret=s3cr%2Bt%2F%26%3D%7E+value");
}

// A token is taken only when the status is 200 and the whole body, blanks aside, is one JSON
// object with a non-empty string access_token. JSON escapes are decoded before the checks, and the
// decoded token must be printable ASCII without blanks. token_type may be missing, but if present
// it must be a string equal to Bearer in any case.
TEST(AccessTokenFrom, TakesTheTokenOfSuccessfulBearerAnswersOnly) {
  struct Case {
    const char* what;
    int status;
    std::string body;
    std::optional<std::string> token;
  };
  // The same successful body is also used with other statuses, so the status alone decides those
  // cases.
  const std::string ok =
      R"({"token_type":"Bearer","expires_in":3599,"access_token":"eyJ0.eXAi.x-_"})";
  const Case cases[] = {
      {"usual answer", 200, ok, "eyJ0.eXAi.x-_"},
      {"no token type", 200, R"({"access_token":"abc"})", "abc"},
      {"type in other case", 200, R"({"access_token":"abc","token_type":"bearer"})",
       "abc"},
      {"blanks around the JSON", 200, " \r\n{\"access_token\":\"abc\"}\n", "abc"},
      {"escaped characters", 200, R"({"access_token":"a\/b\u002Bc"})", "a/b+c"},
      {"other status", 400, ok, std::nullopt},
      {"created is not OK", 201, ok, std::nullopt},
      {"error answer", 401,
       R"({"error":"invalid_client","error_description":"bad secret"})",
       std::nullopt},
      {"error object with 200", 200, R"({"error":"invalid_scope"})", std::nullopt},
      {"empty body", 200, "", std::nullopt},
      {"not JSON", 200, "access_token=abc", std::nullopt},
      {"cut-off JSON", 200, R"({"access_token":"abc")", std::nullopt},
      {"JSON followed by more", 200, R"({"access_token":"abc"} x)", std::nullopt},
      {"array", 200, R"([{"access_token":"abc"}])", std::nullopt},
      {"token not a string", 200, R"({"access_token":123})", std::nullopt},
      {"token null", 200, R"({"access_token":null})", std::nullopt},
      {"token empty", 200, R"({"access_token":""})", std::nullopt},
      {"token with a blank", 200, R"({"access_token":"a b"})", std::nullopt},
      {"token with a line break", 200, R"({"access_token":"a\r\nQUIT"})",
       std::nullopt},
      {"token with a control byte", 200, R"({"access_token":"a\u0001b"})",
       std::nullopt},
      {"token with a non-ASCII character", 200, "{\"access_token\":\"a\xC3\xA9\"}",
       std::nullopt},
      {"other token type", 200, R"({"access_token":"abc","token_type":"mac"})",
       std::nullopt},
      {"token type not a string", 200, R"({"access_token":"abc","token_type":1})",
       std::nullopt},
      {"invalid UTF-8", 200, "{\"access_token\":\"a\xFF\"}", std::nullopt},
  };
  // Only Status and Body are set on each fresh response.
  for (const Case& c : cases) {
    THttpResponse response;
    response.Status = c.status;
    response.Body = c.body;
    EXPECT_EQ(AccessTokenFrom(response), c.token) << c.what;
  }
}

}  // namespace
