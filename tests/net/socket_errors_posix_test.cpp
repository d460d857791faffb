// The POSIX error numbers mapped onto the Windows Sockets table.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <utility>

#include "net/socket_errors-posix.h"
#include "net/socket_errors.h"

namespace {

// Each errno value maps to its Windows Sockets number, and every mapped number also has non-empty
// text in the table.
TEST(SocketErrorFromErrno, MapsTheSystemNumbersOntoTheTable) {
  const std::pair<int, std::int32_t> rows[] = {
      {ECONNREFUSED, 10061}, {ECONNRESET, 10054},    {ETIMEDOUT, 10060},
      {EHOSTUNREACH, 10065}, {ENETUNREACH, 10051},   {EADDRINUSE, 10048},
      {EPIPE, 10058},        {EADDRNOTAVAIL, 10049}, {ECONNABORTED, 10053},
      {ENOTCONN, 10057},     {EINTR, 10004},         {EBADF, 10009},
      {EACCES, 10013},       {EINVAL, 10022},        {EMFILE, 10024},
      {EAGAIN, 10035},       {EINPROGRESS, 10036},   {ENOTSOCK, 10038},
      {ENETDOWN, 10050},     {EHOSTDOWN, 10064},     {ENOBUFS, 10055}};
  for (const auto& [system, expected] : rows) {
    const std::int32_t number = SocketErrorFromErrno(system);
    EXPECT_EQ(number, expected) << "errno " << system;
    EXPECT_STRNE(SocketErrorText(number), "") << "errno " << system;
  }
}

// An errno outside the mapping yields a number with empty text. Two different unmapped errno
// values stay distinct, so unknown errors are not folded into one code.
TEST(SocketErrorFromErrno, UnknownValuesStayOutsideTheTable) {
  const std::int32_t number = SocketErrorFromErrno(EDOM);
  EXPECT_STREQ(SocketErrorText(number), "");
  EXPECT_NE(number, SocketErrorFromErrno(ERANGE));
}

}  // namespace
