/*
 * Sends the client-credentials grant as one form POST to its token URL and keeps the answer's
 * status and its token, if any. RequireAccessToken builds on this: it tells its callback the
 * status, then raises ETokenRefused when no token came.
 */
#include "app/token_fetch.h"

#include <utility>

#include "net/http/request.h"
#include "net/http/url.h"

ETokenRefused::ETokenRefused(int status)
    : Exception("The token endpoint gave no token (HTTP status " +
                std::to_string(status) + ").") {}

TTokenAnswer FetchAccessToken(const TTokenGrant& grant,
                              const THttpsOptions& options) {
  THttpsUrl url;
  // Checked before any connection is made, so unusable settings send nothing.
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

std::string RequireAccessToken(const TTokenGrant& grant,
                               const THttpsOptions& options,
                               const std::function<void(int)>& onStatus) {
  TTokenAnswer answer = FetchAccessToken(grant, options);
  // Called before the token is checked, so a trace records the status of a refused answer too.
  if (onStatus)
    onStatus(answer.Status);
  if (!answer.Token)
    throw ETokenRefused(answer.Status);
  return std::move(*answer.Token);
}
