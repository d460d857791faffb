#pragma once

#include <cstdint>

// Maps a system errno value onto the Windows Sockets numbering.
std::int32_t SocketErrorFromErrno(int errnoValue);

// Maps a host-lookup failure (getaddrinfo result) onto the lookup numbers.
std::int32_t LookupErrorFromSystem(int lookupResult);
