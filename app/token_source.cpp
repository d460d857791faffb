/*
 * Builds the run's token source as a closure over the session by reference, reading its silence
 * bound and trace each time a token is requested.
 */
#include "app/token_source.h"

#include <string>

#include "app/token_fetch.h"
#include "core/texts.h"
#include "net/tcp_connection.h"

TTokenSource HttpsTokenSource(const TIdTCPConnection& session) {
  return [&session](const TTokenRequest& request) {
    THttpsOptions options;
    options.CAFile = request.CAFile;
    options.ReadSilenceLimit = session.ReadSilenceLimit;
    options.Trace = session.OnTrace;
    session.Trace(texts::kTraceTokenPost, request.TokenURL);
    return RequireAccessToken(request, options, [&session](int status) {
      session.Trace(texts::kTraceTokenStatus, std::to_string(status));
    });
  };
}
