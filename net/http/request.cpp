/*
 * Writes a POST request as raw HTTP/1.1 text with CRLF line ends.
 */
#include "net/http/request.h"

namespace {

void AppendHeader(std::string& out, std::string_view name,
                  std::string_view value) {
  out.append(name);
  out.append(": ");
  out.append(value);
  out.append("\r\n");
}

}  // namespace

std::string FormatPost(const THttpsUrl& url, const THttpPost& post) {
  std::string request = "POST " + url.Target + " HTTP/1.1\r\n";
  AppendHeader(request, "Host", HostHeader(url));
  AppendHeader(request, "Content-Type", post.ContentType);
  // Content-Length is the byte count of Body, which follows the blank line unchanged; the target
  // and header values are copied verbatim.
  AppendHeader(request, "Content-Length", std::to_string(post.Body.size()));
  if (!post.Accept.empty())
    AppendHeader(request, "Accept", post.Accept);
  AppendHeader(request, "Connection", "close");
  request.append("\r\n");
  request.append(post.Body);
  return request;
}
