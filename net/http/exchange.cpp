#include "net/http/exchange.h"

#include "net/tcp_client.h"
#include "net/time_limit.h"

namespace {

// Gives the reader what the connection holds, receiving first when it
// holds nothing; true once the response is complete.
bool FeedReader(TIdTCPClient& client, THttpResponseReader& reader) {
  if (client.InputSize() == 0) {
    client.ReceiveMore(false, NoTimeLimit);
    if (client.InputSize() == 0) {
      if (client.IsConnected())
        return false;  // a wait cut short; try again
      reader.End();
      return true;
    }
  }
  return reader.Feed(client.TakeFromInput(client.InputSize()));
}

}  // namespace

THttpResponse HttpsExchange(const THttpsUrl& url, std::string_view request,
                            const THttpsOptions& options) {
  TIdTCPClient client;
  client.Host = url.Host;
  client.Port = url.Port;
  client.CAFile = options.CAFile;
  client.ReadSilenceLimit = options.ReadSilenceLimit;
  client.OnTrace = options.Trace;
  client.OpenConnection();
  try {
    client.StartTLS();
    client.WriteText(request);
    THttpResponseReader reader(options.Limits);
    while (!FeedReader(client, reader)) {
    }
    client.CloseConnection();
    return reader.Response();
  } catch (...) {
    client.CloseConnection();
    throw;
  }
}
