#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "net/address.h"

// The addresses to try for `host`, in the order they are tried. "LOCALHOST"
// (any case) is 127.0.0.1 (::1 when only IPv6 is wanted); a numeric IPv4
// address, or an IPv6 address with or without brackets, is used as it is;
// anything else goes to the host lookup, whose answer is put in connect
// order (ConnectOrder). A failed lookup raises EIdSocketError with the
// lookup's number; no address of `family` at all raises it with 11001.
std::vector<std::string> ResolveHostAddresses(
    const std::string& host, TAddressFamily family = TAddressFamily::Any);

// The host lookup: fills `addresses` with the numeric addresses of `name`,
// in the order the lookup gives them, and returns 0, or returns the lookup's
// error number.
using THostLookup = std::function<std::int32_t(
    const std::string& name, std::vector<std::string>& addresses)>;

// Replaces the lookup (tests use this to stay off the network); returns the
// previous one. An empty function restores the system's lookup.
THostLookup SetHostLookup(THostLookup lookup);

// The system's lookup, asked for the addresses of `family` (Any: both).
std::int32_t SystemHostLookup(const std::string& name, TAddressFamily family,
                              std::vector<std::string>& addresses);
