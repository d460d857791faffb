// The HTTP response reader and the token taken from what it read. However
// the stream is cut into pieces, the reader must come to the same response
// (or the same refusal); what it keeps stays within its limits; and a token
// is only ever taken from a 200 answer, as visible ASCII.
//
// Input: one byte for the piece size (0: the whole stream at once), then
// the bytes of the stream, which ends after them.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <optional>
#include <string>
#include <string_view>

#include "app/token_grant.h"
#include "fuzz/check.h"
#include "net/exceptions.h"
#include "net/http/response.h"

namespace {

constexpr THttpResponseReader::TLimits kLimits{512, 2048};

struct TOutcome {
  bool refused = false;
  THttpResponse response;
};

TOutcome Read(std::string_view wire, std::size_t piece) {
  THttpResponseReader reader(kLimits);
  TOutcome outcome;
  const std::exception_ptr raised = RaisedOnly<EIdHTTPProtocolError>([&] {
    const std::size_t step = piece == 0 ? wire.size() + 1 : piece;
    bool complete = false;
    for (std::size_t at = 0; at < wire.size() && !complete; at += step)
      complete = reader.Feed(wire.substr(at, step));
    if (!complete)
      reader.End();
  });
  outcome.refused = raised != nullptr;
  if (!outcome.refused) {
    FUZZ_CHECK(reader.Complete());
    outcome.response = reader.Response();
  }
  return outcome;
}

bool Same(const THttpResponse& a, const THttpResponse& b) {
  return a.Status == b.Status && a.Headers == b.Headers && a.Body == b.Body;
}

void CheckToken(const THttpResponse& response) {
  std::optional<std::string> token;
  RaisedOnly<>([&] { token = AccessTokenFrom(response); });
  if (!token)
    return;
  FUZZ_CHECK(response.Status == 200);
  FUZZ_CHECK(!token->empty());
  for (const char c : *token) {
    const auto byte = static_cast<unsigned char>(c);
    FUZZ_CHECK(byte > 0x20 && byte < 0x7F);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  if (size == 0)
    return 0;
  const std::size_t piece = data[0];
  const std::string_view wire(reinterpret_cast<const char*>(data) + 1,
                              size - 1);
  const TOutcome whole = Read(wire, 0);
  const TOutcome cut = Read(wire, piece);
  FUZZ_CHECK(whole.refused == cut.refused);
  if (whole.refused)
    return 0;
  FUZZ_CHECK(Same(whole.response, cut.response));
  FUZZ_CHECK(whole.response.Status >= 200 && whole.response.Status <= 999);
  FUZZ_CHECK(whole.response.Body.size() <= kLimits.Body);
  CheckToken(whole.response);
  return 0;
}
