/*
 * Translates POSIX errno values and getaddrinfo results into Windows Sockets numbers, so error
 * numbers and their texts match on every platform. LastSocketError reads errno, so it must be
 * called before anything else can change it.
 */
#include <netdb.h>

#include <cerrno>

#include "net/socket_errors-posix.h"
#include "net/socket_errors.h"

std::int32_t SocketErrorFromErrno(int errnoValue) {
  switch (errnoValue) {
    case EINTR:
      return 10004;
    case EBADF:
      return 10009;
    // Several errno values map to one number, as EACCES and EPERM both give 10013.
    case EACCES:
    case EPERM:
      return 10013;
    case EFAULT:
      return 10014;
    case EINVAL:
      return 10022;
    case EMFILE:
    case ENFILE:
      return 10024;
    case EWOULDBLOCK:
      return 10035;
    case EINPROGRESS:
      return 10036;
    case EALREADY:
      return 10037;
    case ENOTSOCK:
      return 10038;
    case EDESTADDRREQ:
      return 10039;
    case EMSGSIZE:
      return 10040;
    case EPROTOTYPE:
      return 10041;
    case ENOPROTOOPT:
      return 10042;
    case EPROTONOSUPPORT:
      return 10043;
    case ESOCKTNOSUPPORT:
      return 10044;
    case EOPNOTSUPP:
      return 10045;
    case EPFNOSUPPORT:
      return 10046;
    case EAFNOSUPPORT:
      return 10047;
    case EADDRINUSE:
      return 10048;
    case EADDRNOTAVAIL:
      return 10049;
    case ENETDOWN:
      return 10050;
    case ENETUNREACH:
      return 10051;
    case ENETRESET:
      return 10052;
    case ECONNABORTED:
      return 10053;
    case ECONNRESET:
      return 10054;
    case ENOBUFS:
    case ENOMEM:
      return 10055;
    case EISCONN:
      return 10056;
    case ENOTCONN:
      return 10057;
    case EPIPE:
    case ESHUTDOWN:
      return 10058;
    case ETOOMANYREFS:
      return 10059;
    case ETIMEDOUT:
      return 10060;
    case ECONNREFUSED:
      return 10061;
    case ELOOP:
      return 10062;
    case ENAMETOOLONG:
      return 10063;
    case EHOSTDOWN:
      return 10064;
    case EHOSTUNREACH:
      return 10065;
    case ENOTEMPTY:
      return 10066;
    default:
      // Keep unknown values recognisable, away from the table's range.
      return 20000 + errnoValue;
  }
}

std::int32_t LookupErrorFromSystem(int lookupResult) {
  switch (lookupResult) {
    case EAI_AGAIN:
      return 11002;  // try again
    case EAI_FAIL:
      return 11003;  // no recovery
#ifdef EAI_NODATA
    // Guarded because not every system defines EAI_NODATA.
    case EAI_NODATA:
      return 11004;
#endif
    // EAI_SYSTEM leaves the real cause in errno, so it is mapped like a socket error.
    case EAI_SYSTEM:
      return SocketErrorFromErrno(errno);
    // Any other failure, a name that does not exist included, reports host not found, 11001.
    default:
      return kWsaHostNotFound;
  }
}

std::int32_t LastSocketError() { return SocketErrorFromErrno(errno); }
