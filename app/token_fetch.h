#pragma once

#include <functional>
#include <optional>
#include <string>

#include "app/token_grant.h"
#include "core/exception.h"
#include "net/http/exchange.h"

// Settings a token request cannot be made with: a token URL that is not
// https, or no client id or secret. Raised before anything is sent.
VELDIN_FIXED_EXCEPTION(ETokenGrantUnusable, Exception,
                       "The token request cannot be made with these settings.");

// An answer that carried no usable token (a status other than 200, JSON
// without one). The message gives the status only.
class ETokenRefused : public Exception {
 public:
  explicit ETokenRefused(int status);
  const char* ClassName() const noexcept override { return "ETokenRefused"; }
};

// What a token endpoint answered.
struct TTokenAnswer {
  int Status = 0;
  // Set when the answer carried a usable access token (AccessTokenFrom).
  std::optional<std::string> Token;
};

// One POST of the client-credentials grant to its token URL over HTTPS
// (`options`: the trusted certificates and the bound on silence), and the
// token the answer gives. Raises ETokenGrantUnusable before connecting,
// EIdHTTPProtocolError for an answer that is no HTTP response, and what a
// connection raises for the transport. No message carries the secret or
// the token.
TTokenAnswer FetchAccessToken(const TTokenGrant& grant,
                              const THttpsOptions& options);

// FetchAccessToken for a login that cannot go on without the token:
// `onStatus`, when set, hears the answer's status (for a trace) before
// anything is decided; an answer without a token raises ETokenRefused.
std::string RequireAccessToken(const TTokenGrant& grant,
                               const THttpsOptions& options,
                               const std::function<void(int)>& onStatus);
