#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "net/http/response.h"

// The client-credentials grant: what the program asks a token endpoint
// for, and what it takes from the answer.
struct TTokenGrant {
  std::string TokenURL;
  std::string ClientId;
  std::string ClientSecret;
  // Empty: the field is left out and the endpoint's default applies.
  std::string Scope;
};

// The form body of the request: grant_type=client_credentials, the client
// id and secret (the form of client authentication the common endpoints
// take), and the scope when there is one.
std::string TokenRequestBody(const TTokenGrant& grant);

// The access token of a successful answer: status 200, a JSON object whose
// "access_token" is a non-empty string of visible ASCII, and whose
// "token_type", if present, is "Bearer" in any letter case. Nothing for
// any other answer.
std::optional<std::string> AccessTokenFrom(const THttpResponse& response);
