#pragma once

#include <cstdint>
#include <functional>
#include <string>

// True when `text` is four dot-separated fields that are each an integer
// from 0 to 255 (the fourth field takes the rest of the text, dots and all).
bool IsNumericAddress(const std::string& text);

// The four fields of a numeric address as bytes (network order); false when
// the text is not numeric.
bool ParseNumericAddress(const std::string& text, unsigned char (&bytes)[4]);

// The dotted IPv4 address for `host`: "LOCALHOST" (any case) is 127.0.0.1,
// a numeric address is used as it is, anything else goes to the host
// lookup. A failed lookup raises EIdSocketError with the lookup's number.
std::string ResolveHostAddress(const std::string& host);

// The host lookup: fills `address` with the first IPv4 address of `name`
// and returns 0, or returns the lookup's error number.
using THostLookup =
    std::function<std::int32_t(const std::string& name, std::string& address)>;

// Replaces the lookup (tests use this to stay off the network); returns the
// previous one. An empty function restores the system's lookup.
THostLookup SetHostLookup(THostLookup lookup);

// The system's lookup (by name, IPv4 only).
std::int32_t SystemHostLookup(const std::string& name, std::string& address);
