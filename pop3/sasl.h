#pragma once

#include <optional>
#include <string>
#include <string_view>

// What the login mechanisms send, before base64. The user name and the
// secret go in byte for byte.

// PLAIN (RFC 4616): no authorization identity, then NUL, the user, NUL,
// the password.
std::string PlainResponse(std::string_view user, std::string_view password);

// XOAUTH2: "user=" USER ^A "auth=Bearer " TOKEN ^A ^A.
std::string XOAuth2Response(std::string_view user, std::string_view token);

// OAUTHBEARER (RFC 7628): the GS2 header "n,a=USER," (a "," or "=" in the
// name written "=2C" or "=3D"), then ^A "auth=Bearer " TOKEN ^A ^A.
std::string OAuthBearerResponse(std::string_view user, std::string_view token);

// The timestamp of an APOP greeting (RFC 1939), from its first "<" to the
// first ">" after it, both included; nothing when the greeting has none.
std::optional<std::string> ApopTimestamp(std::string_view greeting);
