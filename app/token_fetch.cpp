#include "app/token_fetch.h"

#include "net/http/request.h"
#include "net/http/url.h"

TTokenAnswer FetchAccessToken(const TTokenGrant& grant,
                              const THttpsOptions& options) {
  THttpsUrl url;
  if (!ParseHttpsUrl(grant.TokenURL, url) || grant.ClientId.empty() ||
      grant.ClientSecret.empty())
    throw ETokenGrantUnusable();
  const std::string body = TokenRequestBody(grant);
  THttpPost post;
  post.ContentType = "application/x-www-form-urlencoded";
  post.Accept = "application/json";
  post.Body = body;
  const THttpResponse response =
      HttpsExchange(url, FormatPost(url, post), options);
  TTokenAnswer answer;
  answer.Status = response.Status;
  answer.Token = AccessTokenFrom(response);
  return answer;
}
