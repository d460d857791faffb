#include <winsock2.h>

#include "net/socket_errors.h"

// The system already numbers its errors the way messages show them.
std::int32_t LastSocketError() { return ::WSAGetLastError(); }
