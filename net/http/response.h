#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// One HTTP response as received.
struct THttpResponse {
  int Status = 0;
  // Names as sent, values without their surrounding blanks, in order.
  std::vector<std::pair<std::string, std::string>> Headers;
  // The body with any chunked framing removed.
  std::string Body;

  // The value of the first header named `name` (any letter case); empty
  // when there is none.
  std::string HeaderValue(std::string_view name) const;
};

// Reads one HTTP/1.x response from a stream given in pieces as they
// arrive: the status line, the headers, and the body by Content-Length, by
// chunks, or up to the end of the stream. Interim (1xx) responses before
// it are skipped. Every size is bounded, so a server cannot make the
// reader keep more than the limits say.
class THttpResponseReader {
 public:
  struct TLimits {
    // The status line and headers together, and the trailers after a
    // chunked body.
    std::size_t Head = 16 * 1024;
    std::size_t Body = 1024 * 1024;
  };

  THttpResponseReader() : THttpResponseReader(TLimits{}) {}
  explicit THttpResponseReader(TLimits limits);

  // Takes the next bytes of the stream; true once the response is complete
  // (anything after it is ignored). Raises EIdHTTPProtocolError when the
  // bytes are not a response or break a limit.
  bool Feed(std::string_view bytes);
  // The stream has ended: completes a body that runs to the end of the
  // stream; raises EIdHTTPProtocolError when the response is incomplete.
  void End();
  bool Complete() const { return state_ == TState::kDone; }
  // The response; complete only once Complete() is true.
  const THttpResponse& Response() const { return response_; }

 private:
  enum class TState {
    kStatusLine,
    kHeaders,
    kLengthBody,
    kChunkSize,
    kChunkData,
    kChunkEnd,
    kTrailers,
    kBodyToEnd,
    kDone,
  };

  // One step with the bytes pending; false when it needs more of them.
  bool Step();
  bool StepHead();
  bool StepChunkLine();
  // Moves up to `remaining_` pending bytes to the body.
  bool StepBodyBytes();
  // Takes the next complete line from the pending bytes, without its
  // CR LF (or bare LF); false when no line is complete yet. `budget`
  // counts down the bytes such lines may still take.
  bool TakeLine(std::string& line, std::size_t& budget);
  void ReadStatusLine(std::string_view line);
  void ReadHeaderLine(std::string_view line);
  // The headers are complete: decides how the body is framed.
  void StartBody();
  void ReadChunkSize(std::string_view line);
  void AppendBody(std::string_view bytes);
  [[noreturn]] void Fail(const char* what) const;

  TLimits limits_;
  TState state_ = TState::kStatusLine;
  THttpResponse response_;
  std::string pending_;
  std::size_t head_budget_;
  std::uint64_t remaining_ = 0;  // body or chunk bytes still to come
};
