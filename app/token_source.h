#pragma once

#include <functional>
#include <string>

// What the request for an access token needs (the client-credentials
// grant): where to ask, as whom, for what, and whom to trust there.
struct TTokenRequest {
  std::string TokenURL;
  std::string ClientId;
  std::string ClientSecret;
  std::string Scope;  // may be empty
  std::string CAFile;
};

// Obtains an access token for the request, raising any Exception when it
// cannot. An empty source stands for a build that cannot ask.
using TTokenSource = std::function<std::string(const TTokenRequest&)>;
