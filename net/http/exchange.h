#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "net/http/response.h"
#include "net/http/url.h"

// What an HTTPS exchange needs besides the server and the request.
struct THttpsOptions {
  // PEM file of trusted certificates; empty: the system's trust store.
  std::string CAFile;
  // As TIdTCPConnection::ReadSilenceLimit: 0 waits as long as the run's
  // watchdog lets it.
  std::uint32_t ReadSilenceLimit = 0;
  THttpResponseReader::TLimits Limits;
  // Hears the TLS session once it stands (as TIdTCPConnection::OnTrace);
  // the request and the answer are not traced.
  std::function<void(const std::string&)> Trace;
};

// Connects to the server of `url`, starts a TLS session checked as every
// session of the program is (the CA file or the system's store, the
// certificate issued for the host), sends `request`, reads one response
// and closes. Waits run in the connection's sliced waits, so the watchdog
// covers them. Raises EIdHTTPProtocolError for a response that cannot be
// read, and what a connection raises (EIdTLSError, EIdSocketError,
// EIdConnClosedGracefully, ...) for the transport.
THttpResponse HttpsExchange(const THttpsUrl& url, std::string_view request,
                            const THttpsOptions& options);
