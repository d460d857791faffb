// What may begin a TLS record, as an engine that would otherwise wait for
// more sees it: each record header against what a server that does not
// speak TLS answers instead.
#include "net/tls/record.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string Bytes(std::initializer_list<int> values) {
  std::string bytes;
  for (const int value : values) bytes += static_cast<char>(value);
  return bytes;
}

TEST(CanBeginRecord, RecordHeadersAgainstPlaintextGreetings) {
  struct Case {
    const char* what;
    std::string bytes;
    bool record;
  };
  const Case cases[] = {
      {"nothing yet", "", true},
      {"record type 20 (cipher change)", Bytes({20, 3, 3, 0, 1, 1}), true},
      {"alert", Bytes({21, 3, 3, 0, 2, 2, 40}), true},
      {"handshake, version 1.0 on the outside", Bytes({22, 3, 1, 0, 0x40}),
       true},
      {"application data", Bytes({23, 3, 3, 0x01, 0x00}), true},
      {"the longest record allowed", Bytes({23, 3, 3, 0x48, 0x00}), true},
      {"one byte longer", Bytes({23, 3, 3, 0x48, 0x01}), false},
      {"a type byte alone", Bytes({22}), true},
      {"a header not yet whole", Bytes({22, 3, 3, 0x48}), true},
      {"type 19", Bytes({19, 3, 3, 0, 1}), false},
      {"type 24", Bytes({24, 3, 3, 0, 1}), false},
      {"major version 2", Bytes({22, 2, 0, 0, 1}), false},
      {"a two-byte-header hello", Bytes({0x80, 0x2e, 1, 3, 1}), false},
      {"a POP3 greeting", "+OK POP3 ready\r\n", false},
      {"a POP3 refusal", "-ERR busy\r\n", false},
      {"a plus sign alone", "+", false},
      {"an IMAP greeting", "* OK ready\r\n", false},
      {"an HTTP answer", "HTTP/1.1 400 Bad Request\r\n", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(CanBeginRecord(c.bytes), c.record) << c.what;
}

}  // namespace
