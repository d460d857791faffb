#include <winsock2.h>

#include "net/exceptions.h"
#include "net/socket_library.h"

// Windows Sockets 2.2. The library is linked by import, so the system loads
// it before the program starts; what can still fail is the start-up request.
void StartSocketLibrary() {
  constexpr WORD kVersion = MAKEWORD(2, 2);
  WSADATA data;
  if (::WSAStartup(kVersion, &data) != 0)
    throw EIdStackInitializationFailed();
  if (data.wVersion != kVersion) {
    ::WSACleanup();
    throw EIdStackInitializationFailed();
  }
}

void StopSocketLibrary() { ::WSACleanup(); }
