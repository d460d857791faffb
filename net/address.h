#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Socket addresses as the program handles them without the system: IPv4
// and IPv6 addresses in text and in bytes, and the order in which a name's
// addresses are tried. The socket twins only turn these into the system's
// address records and back.

// True when `text` is four dot-separated fields that are each an integer
// from 0 to 255 (the fourth field takes the rest of the text, dots and all).
bool IsNumericAddress(const std::string& text);

// The four fields of a numeric address as bytes (network order); false when
// the text is not numeric.
bool ParseNumericAddress(const std::string& text, unsigned char (&bytes)[4]);

// Which addresses a connection may use.
enum class TAddressFamily { Any, IPv4, IPv6 };

struct TSocketAddress {
  TAddressFamily Family = TAddressFamily::IPv4;  // IPv4 or IPv6
  unsigned char Bytes[16] = {};  // network order; IPv4 uses the first four
  std::uint16_t Port = 0;
};

// An IPv6 address in text form: eight groups of up to four hexadecimal
// digits, at most one "::" for a run of zero groups, and an optional dotted
// IPv4 address as the last 32 bits. No brackets, no zone.
bool ParseIPv6Address(std::string_view text, unsigned char (&bytes)[16]);

// The IPv6 address inside `text`, which may stand in brackets ("[::1]");
// false when `text` is no IPv6 address.
bool IPv6LiteralOf(std::string_view text, std::string& inside);

// Fills `out` for `address` and `port`: a numeric IPv4 address (read as
// IsNumericAddress reads it) or an IPv6 address; the empty text is the
// any-address of `family`. False when the text is neither, or when it is of
// another family than `family` (Any takes both).
bool FillAddress(const std::string& address, TAddressFamily family,
                 std::uint16_t port, TSocketAddress& out);

// Dotted decimal for IPv4; for IPv6 lower-case groups without leading zeros,
// the longest run of two or more zero groups (the first of equal runs)
// written "::".
std::string AddressText(const TSocketAddress& address);

// The order a name's addresses are tried in: the IPv4 ones first, then the
// IPv6 ones, each in the order given; only those of `family`, each once.
std::vector<TSocketAddress> ConnectOrder(
    const std::vector<TSocketAddress>& found, TAddressFamily family);
