/*
 * Reads one HTTP/1.x response incrementally: Feed appends incoming bytes to pending_ and runs Step
 * until no state can move on, and End reports the close of the stream. The status line and headers
 * share one byte budget; the body is read by Content-Length, by chunks, or up to the end of the
 * stream, always against the body limit. Every refusal goes through Fail, which throws.
 */
#include "net/http/response.h"

#include <algorithm>

#include "core/text.h"
#include "net/exceptions.h"

namespace {

// A chunk-size line: the hexadecimal size and any extensions.
constexpr std::size_t kChunkLineLimit = 1024;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

int HexValue(char c) {
  if (IsDigit(c))
    return c - '0';
  if (c >= 'a' && c <= 'f')
    return c - 'a' + 10;
  if (c >= 'A' && c <= 'F')
    return c - 'A' + 10;
  return -1;
}

std::string_view TrimBlanks(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos)
    return {};
  const std::size_t last = text.find_last_not_of(" \t");
  return text.substr(first, last - first + 1);
}

// A header name: visible ASCII without the separators a token excludes.
bool IsToken(std::string_view name) {
  if (name.empty())
    return false;
  return std::all_of(name.begin(), name.end(), [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte > 0x20 && byte < 0x7F &&
           std::string_view("\"(),/:;<=>?@[\\]{}").find(c) ==
               std::string_view::npos;
  });
}

}  // namespace

// Returns the first header whose name matches without regard to case; a missing header and an
// empty value both give the empty string.
std::string THttpResponse::HeaderValue(std::string_view name) const {
  for (const auto& [header, value] : Headers) {
    if (SameTextNoCase(header, name))
      return value;
  }
  return {};
}

// head_budget_ covers the status line and all header lines together, each counted with its line
// end.
THttpResponseReader::THttpResponseReader(TLimits limits)
    : limits_(limits), head_budget_(limits.Head) {}

bool THttpResponseReader::Feed(std::string_view bytes) {
  if (state_ == TState::kDone)
    return true;
  pending_.append(bytes);
  // Each step either consumes pending bytes or returns false; bytes arriving after the response
  // ends stay unread in pending_.
  while (state_ != TState::kDone && Step()) {
  }
  return state_ == TState::kDone;
}

void THttpResponseReader::End() {
  // Only a body read to the end of the stream is finished by its close; any other unfinished state
  // throws.
  if (state_ == TState::kBodyToEnd)
    state_ = TState::kDone;
  if (state_ != TState::kDone)
    Fail("the stream ended before the response did");
}

bool THttpResponseReader::Step() {
  switch (state_) {
    case TState::kStatusLine:
    case TState::kHeaders:
    case TState::kTrailers:
      return StepHead();
    case TState::kChunkSize:
    case TState::kChunkEnd:
      return StepChunkLine();
    case TState::kLengthBody:
    case TState::kChunkData:
    case TState::kBodyToEnd:
      return StepBodyBytes();
    case TState::kDone:
      break;
  }
  return false;
}

bool THttpResponseReader::StepHead() {
  std::string line;
  if (!TakeLine(line, head_budget_))
    return false;
  if (state_ == TState::kStatusLine) {
    ReadStatusLine(line);
  } else if (!line.empty()) {
    // Trailers are read to find their end, and not kept.
    if (state_ == TState::kHeaders)
      ReadHeaderLine(line);
  } else if (state_ == TState::kTrailers) {
    state_ = TState::kDone;
  } else {
    // A blank line after the headers ends the head and chooses how the body is framed.
    StartBody();
  }
  return true;
}

bool THttpResponseReader::StepChunkLine() {
  std::string line;
  std::size_t budget = kChunkLineLimit;
  if (!TakeLine(line, budget))
    return false;
  if (state_ == TState::kChunkSize) {
    ReadChunkSize(line);
  } else if (!line.empty()) {
    Fail("a chunk is longer than its size says");
  } else {
    state_ = TState::kChunkSize;
  }
  return true;
}

bool THttpResponseReader::StepBodyBytes() {
  if (pending_.empty())
    return false;
  std::size_t count = pending_.size();
  if (state_ != TState::kBodyToEnd)
    count = static_cast<std::size_t>(
        std::min<std::uint64_t>(count, remaining_));
  AppendBody(std::string_view(pending_).substr(0, count));
  pending_.erase(0, count);
  // Reading to the end takes everything and reports no progress, since only End can finish it.
  if (state_ == TState::kBodyToEnd)
    return false;
  remaining_ -= count;
  // Example: Content-Length 10 fed as 6 then 4 bytes takes 6, leaving remaining_ at 4, then 4,
  // reaching kDone; a chunk instead moves on to its closing line end.
  if (remaining_ == 0)
    state_ = state_ == TState::kChunkData ? TState::kChunkEnd : TState::kDone;
  return true;
}

bool THttpResponseReader::TakeLine(std::string& line, std::size_t& budget) {
  const std::size_t end = pending_.find('\n');
  if (end == std::string::npos) {
    // An unfinished line already past the budget can never fit, so it fails before its end
    // arrives.
    if (pending_.size() > budget)
      Fail("a line of the response is over the limit");
    return false;
  }
  if (end + 1 > budget)
    Fail("a line of the response is over the limit");
  // The line and its LF spend the budget: with 5 left, "abcd\n" fits and leaves 0. One trailing CR
  // is dropped, so a bare LF also ends a line.
  budget -= end + 1;
  line.assign(pending_, 0, end);
  pending_.erase(0, end + 1);
  if (!line.empty() && line.back() == '\r')
    line.pop_back();
  return true;
}

void THttpResponseReader::ReadStatusLine(std::string_view line) {
  // "HTTP/1.x 200" and an optional reason after a space.
  constexpr std::string_view kVersion = "HTTP/1.";
  // The shortest accepted line is "HTTP/1.1 200"; anything after the code must follow a space.
  if (line.size() < 12 || line.substr(0, kVersion.size()) != kVersion ||
      !IsDigit(line[7]) || line[8] != ' ' || !IsDigit(line[9]) ||
      !IsDigit(line[10]) || !IsDigit(line[11]) ||
      (line.size() > 12 && line[12] != ' '))
    Fail("the status line is not HTTP/1.x");
  response_.Status =
      (line[9] - '0') * 100 + (line[10] - '0') * 10 + (line[11] - '0');
  if (response_.Status < 100)
    Fail("the status line is not HTTP/1.x");
  state_ = TState::kHeaders;
}

void THttpResponseReader::ReadHeaderLine(std::string_view line) {
  // A continued line (obsolete folding) is refused rather than guessed at.
  const std::size_t colon = line.find(':');
  if (colon == std::string_view::npos || !IsToken(line.substr(0, colon)))
    Fail("a header line is malformed");
  // Names are kept as sent and values trimmed of spaces and tabs; repeated headers are all kept in
  // order.
  response_.Headers.emplace_back(line.substr(0, colon),
                                 TrimBlanks(line.substr(colon + 1)));
}

void THttpResponseReader::StartBody() {
  const int status = response_.Status;
  if (status < 200) {
    // An interim answer; the real one follows with a head of its own.
    response_.Headers.clear();
    head_budget_ = limits_.Head;
    state_ = TState::kStatusLine;
    return;
  }
  bool chunked = false;
  bool has_length = false;
  std::uint64_t length = 0;
  for (const auto& [name, value] : response_.Headers) {
    // A second Transfer-Encoding fails even when both say chunked.
    if (SameTextNoCase(name, "Transfer-Encoding")) {
      // Only chunked can be undone here; anything else would be a body
      // this reader cannot read.
      if (!SameTextNoCase(value, "chunked") || chunked)
        Fail("a transfer coding other than chunked");
      chunked = true;
    } else if (SameTextNoCase(name, "Content-Length")) {
      if (value.empty() || !std::all_of(value.begin(), value.end(), IsDigit))
        Fail("Content-Length is not a number");
      // Leading zeros go before the 12-digit test, so stoull never sees a value that overflows;
      // "0010" gives 10 and "000" gives the empty text, read as 0.
      const std::string digits = value.substr(
          std::min(value.find_first_not_of('0'), value.size()));
      if (digits.size() > 12)
        Fail("the body is over the limit");
      const std::uint64_t here = digits.empty() ? 0 : std::stoull(digits);
      if (has_length && here != length)
        Fail("Content-Length is given twice, differently");
      has_length = true;
      length = here;
    }
  }
  // 204 and 304 have no body whatever the headers say, and chunked wins over Content-Length when
  // both are given.
  if (status == 204 || status == 304) {
    state_ = TState::kDone;
  } else if (chunked) {
    state_ = TState::kChunkSize;
  } else if (has_length) {
    if (length > limits_.Body)
      Fail("the body is over the limit");
    remaining_ = length;
    state_ = length == 0 ? TState::kDone : TState::kLengthBody;
  } else {
    state_ = TState::kBodyToEnd;
  }
}

void THttpResponseReader::ReadChunkSize(std::string_view line) {
  const std::string_view size = TrimBlanks(line.substr(0, line.find(';')));
  if (size.empty())
    Fail("a chunk size is not a number");
  std::uint64_t value = 0;
  for (const char c : size) {
    const int digit = HexValue(c);
    if (digit < 0)
      Fail("a chunk size is not a number");
    value = value * 16 + static_cast<std::uint64_t>(digit);
    if (value > limits_.Body)
      Fail("the body is over the limit");
  }
  if (value == 0) {
    // A zero size ends the data; trailers follow with a fresh head budget.
    state_ = TState::kTrailers;
    head_budget_ = limits_.Head;
    return;
  }
  // Subtracting instead of adding cannot wrap, since AppendBody never lets the body grow past the
  // limit.
  if (value > limits_.Body - response_.Body.size())
    Fail("the body is over the limit");
  remaining_ = value;
  state_ = TState::kChunkData;
}

void THttpResponseReader::AppendBody(std::string_view bytes) {
  if (bytes.size() > limits_.Body - response_.Body.size())
    Fail("the body is over the limit");
  response_.Body.append(bytes);
}

void THttpResponseReader::Fail(const char* what) const {
  // Fail always throws, so callers such as ReadStatusLine go on after it as if it cannot return.
  throw EIdHTTPProtocolError(std::string("HTTP response refused: ") + what);
}
