/*
 * Builds the byte strings the SASL login mechanisms send before base64, and takes the APOP
 * timestamp out of a greeting; each function works only on the strings it is given.
 */
#include "pop3/sasl.h"

namespace {

std::string BearerPart(std::string_view token) {
  // The literal is split so the hex escape ends after 01; written together, the "a" of "auth"
  // would be read as part of the escape.
  return "\x01" "auth=Bearer " + std::string(token) + "\x01\x01";
}

// RFC 5801's saslname: the two bytes that would end the name early.
std::string SaslName(std::string_view user) {
  // For "a,b=c" the name becomes "a=2Cb=3Dc"; every other byte is copied unchanged.
  std::string name;
  for (const char c : user) {
    if (c == ',') {
      name += "=2C";
    } else if (c == '=') {
      name += "=3D";
    } else {
      name += c;
    }
  }
  return name;
}

}  // namespace

std::string PlainResponse(std::string_view user, std::string_view password) {
  std::string response(1, '\0');
  response += user;
  response += '\0';
  response += password;
  return response;
}

std::string XOAuth2Response(std::string_view user, std::string_view token) {
  return "user=" + std::string(user) + BearerPart(token);
}

std::string OAuthBearerResponse(std::string_view user,
                                std::string_view token) {
  return "n,a=" + SaslName(user) + "," + BearerPart(token);
}

std::optional<std::string> ApopTimestamp(std::string_view greeting) {
  const std::size_t open = greeting.find('<');
  if (open == std::string_view::npos)
    return std::nullopt;
  // The search for ">" starts at the "<", so "+OK <1.2@h>" gives "<1.2@h>", and a ">" only before
  // the "<" gives nothing.
  const std::size_t close = greeting.find('>', open);
  if (close == std::string_view::npos)
    return std::nullopt;
  return std::string(greeting.substr(open, close - open + 1));
}
