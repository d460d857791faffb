/*
 * Checks the TLS mode text, the port and the address family of the settings, then writes them with
 * the certificate file and pipelining onto the client. If any check fails, nothing is written.
 */
#include "app/connection_settings.h"

#include <optional>

#include "core/text.h"

namespace {

constexpr std::int32_t kPlainPort = 110;
constexpr std::int32_t kImplicitTLSPort = 995;

std::optional<TIdTLSMode> ParseTLSMode(const std::string& text) {
  // An empty setting means the same as "no".
  if (text.empty() || SameTextNoCase(text, "no")) {
    return TIdTLSMode::None;
  }
  if (SameTextNoCase(text, "implicit")) {
    return TIdTLSMode::Implicit;
  }
  if (SameTextNoCase(text, "starttls")) {
    return TIdTLSMode::StartTLS;
  }
  return std::nullopt;
}

std::optional<TAddressFamily> ParseAddressFamily(std::int32_t number) {
  switch (number) {
    case 0:
      return TAddressFamily::Any;
    case 4:
      return TAddressFamily::IPv4;
    case 6:
      return TAddressFamily::IPv6;
    default:
      return std::nullopt;
  }
}

}  // namespace

bool ApplyConnectionSettings(const TRunSettings& settings, TIdPOP3& client) {
  const std::optional<TIdTLSMode> mode = ParseTLSMode(settings.TLS);
  if (!mode) {
    return false;
  }
  // A port given in the settings wins. Without one, "implicit" gives 995, while "starttls", "no"
  // and an empty setting give 110.
  const std::int32_t port = settings.Port.value_or(
      *mode == TIdTLSMode::Implicit ? kImplicitTLSPort : kPlainPort);
  if (port < 1 || port > 65535) {
    return false;
  }
  const std::optional<TAddressFamily> family =
      ParseAddressFamily(settings.AddressFamily);
  if (!family) {
    return false;
  }
  // Assignments come only after every check, so a refusal leaves the client untouched.
  client.TLS = *mode;
  client.Port = port;
  client.CAFile = settings.CAFile;
  client.Family = *family;
  client.Pipelining = settings.Pipelining;
  return true;
}
