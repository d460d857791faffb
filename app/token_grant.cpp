#include "app/token_grant.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "core/text.h"
#include "net/http/form.h"

namespace {

// The token goes into a login line later: a byte outside visible ASCII
// would be a token no server issues, or an attempt to smuggle one in.
bool UsableToken(const std::string& token) {
  return !token.empty() &&
         std::all_of(token.begin(), token.end(), [](char c) {
           const auto byte = static_cast<unsigned char>(c);
           return byte > 0x20 && byte < 0x7F;
         });
}

}  // namespace

std::string TokenRequestBody(const TTokenGrant& grant) {
  std::vector<TFormField> fields = {
      {"grant_type", "client_credentials"},
      {"client_id", grant.ClientId},
      {"client_secret", grant.ClientSecret},
  };
  if (!grant.Scope.empty())
    fields.emplace_back("scope", grant.Scope);
  return FormEncode(fields);
}

std::optional<std::string> AccessTokenFrom(const THttpResponse& response) {
  if (response.Status != 200)
    return std::nullopt;
  // Parsed without exceptions: a malformed body is an answer like any
  // other without a token, and its text must not reach a message.
  const nlohmann::json answer =
      nlohmann::json::parse(response.Body, nullptr, false);
  if (!answer.is_object())
    return std::nullopt;
  const auto token = answer.find("access_token");
  if (token == answer.end() || !token->is_string())
    return std::nullopt;
  const auto type = answer.find("token_type");
  if (type != answer.end() &&
      (!type->is_string() ||
       !SameTextNoCase(type->get_ref<const std::string&>(), "Bearer")))
    return std::nullopt;
  std::string value = token->get<std::string>();
  if (!UsableToken(value))
    return std::nullopt;
  return value;
}
