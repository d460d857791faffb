#pragma once

#include <string>
#include <string_view>

#include "net/http/url.h"

// What one POST sends besides its target.
struct THttpPost {
  std::string_view ContentType;
  // The media type asked for in return; empty sends no Accept header.
  std::string_view Accept;
  std::string_view Body;
};

// The bytes of `post` to `url` as an HTTP/1.1 request: the request line,
// Host, Content-Type, Content-Length, Accept when given, and
// "Connection: close" (one request per connection), then the body.
std::string FormatPost(const THttpsUrl& url, const THttpPost& post);
