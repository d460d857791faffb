/*
 * Tests the report written for an uncaught exception. FormatReport builds the text from a class
 * name, a module name, a code position and a message. The position prints as eight upper-case hex
 * digits, and a full stop is added unless the message is empty or already ends in one.
 * ReportUncaught takes an exception_ptr, writes that text plus CRLF to a TConsoleChannel with one
 * EndStatement, flushes it, and lets no write failure escape. RecordingChannel keeps written and
 * flushed bytes apart, so delivered holds only what was flushed.
 */
#include "app/report.h"

#include <gtest/gtest.h>

#include <new>
#include <string>

#include "core/convert.h"
#include "core/exception.h"

namespace {

// "... がモジュール ... の ... で発生しました。" as code page 932 bytes.
const std::string kGa = "\x82\xaa";
const std::string kModule = "\x83\x82\x83W\x83\x85\x81[\x83\x8b";
const std::string kNo = "\x82\xcc";
const std::string kHappened =
    "\x82\xc5\x94\xad\x90\xb6\x82\xb5\x82\xdc\x82\xb5\x82\xbd\x81"
    "B";
const std::string kNotInteger =
    " \x82\xcd\x90\xae\x90\x94\x82\xc5\x82\xcd\x82\xa0\x82\xe8\x82\xdc\x82\xb9"
    "\x82\xf1";

// Class name, the fixed code page 932 pieces with the module name and address between them, then a
// newline and the message with its stop.
std::string Expected(const std::string& cls, const std::string& address,
                     const std::string& message_and_stop) {
  return cls + kGa + kModule + " veldin " + kNo + " " + address + " " +
         kHappened + "\n" + message_and_stop;
}

// The position prints as eight upper-case hex digits, so 0x1A2B becomes 00001A2B and 0xDEADBEEF
// stays DEADBEEF.
TEST(ReportTest, FormatsByteForByte) {
  struct Case {
    const char* cls;
    std::uint32_t position;
    std::string message;
    std::string expected;
  } cases[] = {
      {"EConvertError", 0x1A2B, "'abc'" + kNotInteger,
       Expected("EConvertError", "00001A2B", "'abc'" + kNotInteger + ".")},
      // A message that already ends with a full stop gets no second one.
      {"EIdConnClosedGracefully", 0xDEADBEEF, "Connection Closed Gracefully.",
       Expected("EIdConnClosedGracefully", "DEADBEEF",
                "Connection Closed Gracefully.")},
      // An empty message gets no full stop.
      {"Exception", 0, "", Expected("Exception", "00000000", "")},
      // Server text goes in as it is, "%" signs included.
      {"EIdProtocolReplyError", 0x10, "-ERR 100% %s %p",
       Expected("EIdProtocolReplyError", "00000010", "-ERR 100% %s %p.")},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FormatReport(c.cls, "veldin", c.position, c.message), c.expected)
        << c.cls;
  }
}

// Collects what a channel is given, and fails on demand.
class RecordingChannel : public TConsoleChannel {
 public:
  // Throws before anything is buffered, so a failing channel delivers nothing.
  void Write(std::string_view bytes) override {
    if (fail) {
      throw EInOutError("failed");
    }
    buffered.append(bytes);
  }
  void EndStatement() override { ++statements; }
  // Bytes written but never flushed do not reach delivered.
  void Flush() override {
    delivered += buffered;
    buffered.clear();
  }
  bool fail = false;
  int statements = 0;
  std::string buffered;
  std::string delivered;
};

// Returns the exception that raise threw, or nullptr if it returned. A captureless lambda converts
// to this function pointer.
std::exception_ptr Capture(void (*raise)()) {
  try {
    raise();
  } catch (...) {
    return std::current_exception();
  }
  return nullptr;
}

// The expected address is read back from the thrown Exception's CodePosition and printed as eight
// hex digits. The report must end in CRLF and use exactly one statement.
TEST(ReportTest, ReportsSystemExceptionWithItsPosition) {
  std::uint32_t position = 0;
  const std::exception_ptr error = Capture([] { StrToInt("abc"); });
  try {
    std::rethrow_exception(error);
  } catch (const Exception& e) {
    position = e.CodePosition();
  }
  RecordingChannel channel;
  ReportUncaught(channel, "veldin", error);
  // Eight hex digits plus the terminating null.
  char address[9];
  std::snprintf(address, sizeof address, "%08X", position);
  EXPECT_EQ(
      channel.delivered,
      Expected("EConvertError", address, "'abc'" + kNotInteger + ".") + "\r\n");
  EXPECT_EQ(channel.statements, 1);
}

// A throw not derived from Exception is reported as Exception at position 00000000. A
// std::exception gives its what() text. Any other thrown value, or a null exception_ptr, gives an
// empty message. The stop is added by the same rule as in FormatReport.
TEST(ReportTest, ReportsForeignExceptionsToo) {
  struct Case {
    std::exception_ptr error;
    std::string message;
  } cases[] = {
      {Capture([] { throw std::bad_alloc(); }), std::bad_alloc().what()},
      {Capture([] { throw 42; }), ""},
      {nullptr, ""},
  };
  for (const Case& c : cases) {
    RecordingChannel channel;
    ReportUncaught(channel, "veldin", c.error);
    const std::string stop =
        c.message.empty() || c.message.back() == '.' ? "" : ".";
    EXPECT_EQ(channel.delivered,
              Expected("Exception", "00000000", c.message + stop) + "\r\n");
  }
}

// The channel throws EInOutError on the first write; ReportUncaught must still return normally,
// with nothing delivered.
TEST(ReportTest, UnwritableReportIsSwallowed) {
  RecordingChannel channel;
  channel.fail = true;
  ReportUncaught(channel, "veldin", Capture([] { StrToInt(""); }));
  EXPECT_EQ(channel.delivered, "");
}

}  // namespace
