#pragma once

#include <functional>
#include <string>

#include "app/token_grant.h"

class TIdTCPConnection;

// What the request for an access token needs: the client-credentials grant
// (where to ask, as whom, for what) and whom to trust there.
struct TTokenRequest : TTokenGrant {
  std::string CAFile;
};

// Obtains an access token for the request, raising any Exception when it
// cannot. An empty source stands for a build that cannot ask.
using TTokenSource = std::function<std::string(const TTokenRequest&)>;

// The source a run uses: one POST of the grant over HTTPS
// (RequireAccessToken), trusting the request's CA file, and bounded on a
// silent endpoint as `session` is bounded when the request is made (the
// watchdog sets that bound). When `session` has a trace, it hears the
// request's URL, its TLS session and the answer's status; never the
// secret, the token or the answer's text.
TTokenSource HttpsTokenSource(const TIdTCPConnection& session);
