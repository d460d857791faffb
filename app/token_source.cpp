#include "app/token_source.h"

#include <utility>

#include "app/token_fetch.h"
#include "net/tcp_connection.h"

TTokenSource HttpsTokenSource(const TIdTCPConnection& session,
                              std::function<void(int)> onStatus) {
  return [&session, onStatus = std::move(onStatus)](
             const TTokenRequest& request) {
    TTokenGrant grant;
    grant.TokenURL = request.TokenURL;
    grant.ClientId = request.ClientId;
    grant.ClientSecret = request.ClientSecret;
    grant.Scope = request.Scope;
    THttpsOptions options;
    options.CAFile = request.CAFile;
    options.ReadSilenceLimit = session.ReadSilenceLimit;
    return RequireAccessToken(grant, options, onStatus);
  };
}
