// Reading responses: every framing of the body, interim answers, and each
// way a response is refused, fed whole and byte by byte.
#include "net/http/response.h"

#include <gtest/gtest.h>

#include <string>

#include "net/exceptions.h"

namespace {

// Small limits, so the oversized cases stay small too.
constexpr THttpResponseReader::TLimits kLimits{200, 64};

struct TCase {
  const char* what;
  std::string wire;
  bool stream_ends;  // the stream ends after the wire
  int status;
  std::string body;
};

struct TRefusal {
  const char* what;
  std::string wire;
  bool stream_ends;
};

// Feeds `wire` in pieces of `piece` bytes (0: at once), then the end of
// the stream when `stream_ends`. True when the reader refused it.
bool Refuses(const std::string& wire, bool stream_ends, std::size_t piece,
             THttpResponseReader& reader) {
  try {
    const std::size_t step = piece == 0 ? wire.size() + 1 : piece;
    for (std::size_t at = 0; at < wire.size(); at += step)
      reader.Feed(std::string_view(wire).substr(at, step));
    if (stream_ends)
      reader.End();
  } catch (const EIdHTTPProtocolError&) {
    return true;
  }
  return false;
}

constexpr std::size_t kPieces[] = {0, 1, 7};

const std::string k200 = "HTTP/1.1 200 OK\r\n";
const std::string kChunked = k200 + "Transfer-Encoding: chunked\r\n\r\n";
const std::string kLong(300, 'x');

// clang-format off
const TCase kComplete[] = {
    {"by length", k200 + "Content-Length: 5\r\n\r\nhello", false, 200, "hello"},
    {"bytes after the length ignored", k200 + "Content-Length: 2\r\n\r\nhello", false, 200, "he"},
    {"length with blanks and leading zeros", k200 + "Content-Length:  003 \r\n\r\nabc",
     false, 200, "abc"},
    {"same length twice", k200 + "Content-Length: 1\r\ncontent-length: 1\r\n\r\na",
     false, 200, "a"},
    {"length zero", k200 + "Content-Length: 0\r\n\r\n", false, 200, ""},
    {"chunked", kChunked + "5\r\nhello\r\n6;name=value\r\n world\r\n0\r\n\r\n", false, 200, "hello world"},
    {"chunked, upper-case size and coding", k200 +
     "Transfer-Encoding: Chunked\r\n\r\nA\r\n0123456789\r\n0\r\n\r\n", false, 200, "0123456789"},
    {"chunked with trailers", kChunked + "1\r\na\r\n0\r\nX-One: 1\r\nX-Two: 2\r\n\r\n",
     false, 200, "a"},
    {"chunked wins over a length", k200 +
     "Content-Length: 100\r\nTransfer-Encoding: chunked\r\n\r\n2\r\nok\r\n0\r\n\r\n",
     false, 200, "ok"},
    {"no length: body to the end", "HTTP/1.0 200 OK\r\n\r\n{\"a\":1}", true, 200, "{\"a\":1}"},
    {"no length, empty body", k200 + "\r\n", true, 200, ""},
    {"no body after 204", "HTTP/1.1 204 No Content\r\n\r\n", false, 204, ""},
    {"interim answer skipped", "HTTP/1.1 100 Continue\r\n\r\n" + k200 +
     "Content-Length: 2\r\n\r\nok", false, 200, "ok"},
    {"bare line feeds", "HTTP/1.1 200 OK\nContent-Length: 2\n\nok", false, 200, "ok"},
    {"no reason phrase", "HTTP/1.1 200\r\nContent-Length: 2\r\n\r\nok", false, 200, "ok"},
    {"error status with body", "HTTP/1.1 401 Unauthorized\r\nContent-Length: 2\r\n\r\n{}",
     false, 401, "{}"},
    {"body exactly at the limit", k200 + "Content-Length: 64\r\n\r\n" +
     std::string(64, 'b'), false, 200, std::string(64, 'b')},
};

const TRefusal kRefused[] = {
    {"version 2", "HTTP/2 200\r\n\r\n", true},
    {"not HTTP", "ICY 200 OK\r\n\r\n", true},
    {"two-digit status", "HTTP/1.1 20 OK\r\n\r\n", true},
    {"four-digit status", "HTTP/1.1 2000 OK\r\n\r\n", true},
    {"status below 100", "HTTP/1.1 099 Low\r\n\r\n", true},
    {"nothing at all", "", true},
    {"header without colon", k200 + "Content-Length 2\r\n\r\nok", false},
    {"header name with a blank", k200 + "Content Length: 2\r\n\r\nok", false},
    {"folded header line", k200 + "X-A: 1\r\n continued\r\n\r\n", true},
    {"length not a number", k200 + "Content-Length: abc\r\n\r\n", true},
    {"negative length", k200 + "Content-Length: -1\r\n\r\n", true},
    {"empty length", k200 + "Content-Length:\r\n\r\n", true},
    {"two different lengths", k200 + "Content-Length: 1\r\nContent-Length: 2\r\n\r\nab",
     false},
    {"unknown transfer coding", k200 + "Transfer-Encoding: gzip\r\n\r\n", true},
    {"chunk size not hexadecimal", kChunked + "zz\r\n", true},
    {"chunk size missing", kChunked + "\r\n", true},
    {"chunk longer than its size", kChunked + "3\r\nhello\r\n0\r\n\r\n", true},
    {"head over the limit", k200 + "X-Long: " + kLong + "\r\n\r\n", true},
    {"unended line over the limit", k200 + "X-Long: " + kLong, false},
    {"length over the limit", k200 + "Content-Length: 65\r\n\r\n", false},
    {"huge length", k200 + "Content-Length: 99999999999999999999\r\n\r\n", false},
    {"chunks over the limit together", kChunked + "20\r\n" + std::string(32, 'c') +
     "\r\n21\r\n", false},
    {"huge chunk size", kChunked + "ffffffffffffffffffffffff\r\n", false},
    {"chunk-size line over its limit", kChunked + "1;" + std::string(1100, 'e'),
     false},
    {"body to the end over the limit", k200 + "\r\n" + std::string(65, 'd'), false},
    {"trailers over the limit", kChunked + "0\r\nX-Long: " + kLong + "\r\n\r\n", true},
    {"ends in the head", k200 + "Content-Len", true},
    {"ends before the blank line", k200 + "Content-Length: 2\r\n", true},
    {"ends in a body by length", k200 + "Content-Length: 5\r\n\r\nhel", true},
    {"ends in a chunk", kChunked + "5\r\nhel", true},
    {"ends before the last chunk", kChunked + "5\r\nhello\r\n", true},
    {"ends in the trailers", kChunked + "0\r\n", true},
    {"ends after an interim answer", "HTTP/1.1 100 Continue\r\n\r\n", true},
};
// clang-format on

TEST(HttpResponseReader, ReadsEachFramingHoweverTheStreamIsCut) {
  for (const TCase& c : kComplete) {
    for (const std::size_t piece : kPieces) {
      SCOPED_TRACE(testing::Message() << c.what << ", pieces of " << piece);
      THttpResponseReader reader(kLimits);
      ASSERT_FALSE(Refuses(c.wire, c.stream_ends, piece, reader));
      ASSERT_TRUE(reader.Complete());
      EXPECT_EQ(reader.Response().Status, c.status);
      EXPECT_EQ(reader.Response().Body, c.body);
    }
  }
}

TEST(HttpResponseReader, RefusesMalformedOversizedAndCutOffResponses) {
  for (const TRefusal& c : kRefused) {
    for (const std::size_t piece : kPieces) {
      SCOPED_TRACE(testing::Message() << c.what << ", pieces of " << piece);
      THttpResponseReader reader(kLimits);
      EXPECT_TRUE(Refuses(c.wire, c.stream_ends, piece, reader));
    }
  }
}

TEST(HttpResponseReader, IsCompleteOnlyWhenTheFramingSaysSo) {
  THttpResponseReader by_length(kLimits);
  EXPECT_FALSE(by_length.Feed(k200 + "Content-Length: 4\r\n\r\nab"));
  EXPECT_FALSE(by_length.Complete());
  EXPECT_TRUE(by_length.Feed("cd"));
  EXPECT_TRUE(by_length.Feed("more"));
  EXPECT_EQ(by_length.Response().Body, "abcd");

  THttpResponseReader to_end(kLimits);
  EXPECT_FALSE(to_end.Feed(k200 + "\r\nall of it"));
  EXPECT_FALSE(to_end.Complete());
  to_end.End();
  EXPECT_TRUE(to_end.Complete());
  EXPECT_EQ(to_end.Response().Body, "all of it");
}

TEST(HttpResponseReader, KeepsHeadersInOrderAndFindsThemInAnyCase) {
  THttpResponseReader reader(kLimits);
  ASSERT_TRUE(reader.Feed(k200 +
                          "Content-Type:  application/json \r\n"
                          "X-Twice: first\r\nX-Twice: second\r\n"
                          "Content-Length: 0\r\n\r\n"));
  const THttpResponse& response = reader.Response();
  ASSERT_EQ(response.Headers.size(), 4u);
  EXPECT_EQ(response.Headers[0].first, "Content-Type");
  EXPECT_EQ(response.Headers[0].second, "application/json");
  EXPECT_EQ(response.HeaderValue("content-type"), "application/json");
  EXPECT_EQ(response.HeaderValue("X-TWICE"), "first");
  EXPECT_EQ(response.HeaderValue("X-Absent"), "");
}

TEST(HttpResponseReader, InterimHeadersAreNotKept) {
  THttpResponseReader reader(kLimits);
  ASSERT_TRUE(reader.Feed("HTTP/1.1 100 Continue\r\nX-Early: 1\r\n\r\n" + k200 +
                          "Content-Length: 0\r\n\r\n"));
  EXPECT_EQ(reader.Response().HeaderValue("X-Early"), "");
  EXPECT_EQ(reader.Response().Headers.size(), 1u);
}

TEST(HttpResponseReader, RefusalsNeverQuoteTheResponse) {
  THttpResponseReader reader(kLimits);
  try {
    reader.Feed("HTTP/9 secret-token-bytes\r\n");
    FAIL() << "a bad status line was taken";
  } catch (const EIdHTTPProtocolError& e) {
    EXPECT_EQ(e.Message().find("secret"), std::string::npos) << e.Message();
  }
}

}  // namespace
