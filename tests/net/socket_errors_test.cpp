// Error numbers, their texts and the transport's exception classes.
#include "net/socket_errors.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <type_traits>

#include "net/exceptions.h"
#include "pop3/reply_error.h"

namespace {

// One row: the number an EIdSocketError is built from and its full expected message.
struct MessageCase {
  std::int32_t number;
  std::string message;
};

class MessageRows : public ::testing::TestWithParam<MessageCase> {};

// The message is "Socket Error # ", the number, CRLF and then the table text; ClassName stays
// "EIdSocketError" for every number.
TEST_P(MessageRows, NumberThenCrLfThenTheText) {
  const EIdSocketError error(GetParam().number);
  EXPECT_EQ(error.ErrorNumber(), GetParam().number);
  EXPECT_EQ(error.Message(), GetParam().message);
  EXPECT_STREQ(error.ClassName(), "EIdSocketError");
}

// Messages are compared byte for byte. The 10035 text ends in a blank and the 10066 text has no
// final period, so table entries must stay exact. Numbers without text, including 0 and -1, end
// right after CRLF.
INSTANTIATE_TEST_SUITE_P(
    Numbers, MessageRows,
    ::testing::Values(
        MessageCase{10004, "Socket Error # 10004\r\nInterrupted system call."},
        MessageCase{10035, "Socket Error # 10035\r\nOperation would block. "},
        MessageCase{10048, "Socket Error # 10048\r\nAddress already in use."},
        MessageCase{10054, "Socket Error # 10054\r\nConnection reset by peer."},
        MessageCase{10058,
                    "Socket Error # 10058\r\nCannot send or receive after "
                    "socket is closed."},
        MessageCase{10060, "Socket Error # 10060\r\nConnection timed out."},
        MessageCase{10061, "Socket Error # 10061\r\nConnection refused."},
        MessageCase{10065, "Socket Error # 10065\r\nNo route to host."},
        MessageCase{10066, "Socket Error # 10066\r\nDirectory not empty"},
        MessageCase{10067, "Socket Error # 10067\r\n"},
        MessageCase{11001, "Socket Error # 11001\r\n"},
        MessageCase{0, "Socket Error # 0\r\n"},
        MessageCase{-1, "Socket Error # -1\r\n"}));

// The factory returns through an EIdException pointer, so ClassName and Message are checked
// through the base class.
struct ClassCase {
  const char* name;
  std::function<std::unique_ptr<EIdException>()> make;
  const char* message;
};

// The class tree callers catch by.
static_assert(std::is_base_of_v<Exception, EIdException>);
// These hierarchy checks run at compile time, so reparenting one of these classes breaks the build
// instead of a test.
static_assert(std::is_base_of_v<EIdSilentException, EIdConnClosedGracefully>);
static_assert(std::is_base_of_v<EIdSocketHandleError, EIdCouldNotBindSocket>);
static_assert(
    std::is_base_of_v<EIdTCPConnectionError, EIdNotEnoughDataInBuffer>);
static_assert(
    std::is_base_of_v<EIdTCPConnectionError, EIdObjectTypeNotSupported>);
static_assert(std::is_base_of_v<EIdStackError, EIdStackInitializationFailed>);
static_assert(std::is_base_of_v<EIdException, EIdSocketError>);
static_assert(std::is_base_of_v<EIdException, EIdProtocolReplyError>);
// Socket errors are not silent, so handlers that pass over EIdSilentException still see them.
static_assert(!std::is_base_of_v<EIdSilentException, EIdSocketError>);

TEST(TransportExceptions, NamesMessagesAndBases) {
  const ClassCase rows[] = {
      {"EIdConnClosedGracefully",
       [] { return std::make_unique<EIdConnClosedGracefully>(); },
       "Connection Closed Gracefully."},
      {"EIdAlreadyConnected",
       [] { return std::make_unique<EIdAlreadyConnected>(); },
       "Already connected."},
      {"EIdInvalidSocket", [] { return std::make_unique<EIdInvalidSocket>(); },
       "Cannot allocate socket."},
      {"EIdCouldNotBindSocket",
       [] { return std::make_unique<EIdCouldNotBindSocket>(); },
       "Could not bind socket. Address and port are already in use."},
      {"EIdNotEnoughDataInBuffer",
       [] { return std::make_unique<EIdNotEnoughDataInBuffer>(); },
       "Not enough data in buffer."},
      {"EIdObjectTypeNotSupported",
       [] { return std::make_unique<EIdObjectTypeNotSupported>(); },
       "Object type not supported."},
      {"EIdStackInitializationFailed",
       [] { return std::make_unique<EIdStackInitializationFailed>(); },
       "Winsock Initialization Error."},
      {"EIdStackCanNotLoadWinsock",
       [] {
         // The library name is placed in front of the fixed "could not be loaded." text.
         return std::make_unique<EIdStackCanNotLoadWinsock>("libsockets.so");
       },
       "libsockets.so could not be loaded."},
      {"EIdProtocolReplyError",
       [] { return std::make_unique<EIdProtocolReplyError>(250, "250 done"); },
       "250 done"},
      {"EIdSilentException",
       [] { return std::make_unique<EIdSilentException>("x"); }, "x"},
      {"EIdSocketHandleError",
       [] { return std::make_unique<EIdSocketHandleError>("x"); }, "x"},
      {"EIdTCPConnectionError",
       [] { return std::make_unique<EIdTCPConnectionError>("x"); }, "x"},
      {"EIdStackError", [] { return std::make_unique<EIdStackError>("x"); },
       "x"},
      {"EIdException", [] { return std::make_unique<EIdException>("x"); }, "x"},
  };
  // Called through the base pointer, ClassName must still give the derived class's own name.
  for (const ClassCase& row : rows) {
    const std::unique_ptr<EIdException> e = row.make();
    EXPECT_STREQ(e->ClassName(), row.name);
    EXPECT_EQ(e->Message(), row.message) << row.name;
  }
}

TEST(TransportExceptions, ReplyErrorKeepsItsCode) {
  // The reply code is kept as given, including negative values and zero.
  EXPECT_EQ(EIdProtocolReplyError(-99, "x").ReplyCode(), -99);
  EXPECT_EQ(EIdProtocolReplyError(0, "-ERR").ReplyCode(), 0);
}

}  // namespace
