#pragma once

#include <cstdint>

// Error numbers in Windows Sockets numbering, the ones messages carry.
constexpr std::int32_t kWsaInterrupted = 10004;
constexpr std::int32_t kWsaAddressInUse = 10048;
constexpr std::int32_t kWsaConnectionAborted = 10053;
constexpr std::int32_t kWsaShutdown = 10058;
constexpr std::int32_t kWsaTimedOut = 10060;
constexpr std::int32_t kWsaHostNotFound = 11001;

// The fixed text of a socket error number; "" for a number without one.
const char* SocketErrorText(std::int32_t errorNumber);

// The number for the calling thread's last failed socket call, in Windows
// Sockets numbering.
std::int32_t LastSocketError();
