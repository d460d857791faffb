/*
 * Works out the secret a login sends. A password comes from the first given of a literal value, a
 * file's first line or a command's first line. For xoauth2 and oauthbearer with no password,
 * TokenRequest checks the OAuth settings, resolves the client secret through the same ReadSecret
 * order, and hands the request to the caller's token source. Each source that is chosen and fails
 * raises ESecretUnavailable instead of returning empty.
 */
#include "app/login_secret.h"

#include <cstdio>
#include <memory>
#include <string_view>

#include "app/command_output.h"
#include "core/text.h"

namespace {

constexpr std::string_view kSecureScheme = "https://";

// The text up to the first line end, a CR before the LF dropped.
std::string FirstLine(std::string_view text) {
  // Without a '\n', find gives npos and the whole text is the line; "abc\r\n" gives "abc".
  std::string_view line = text.substr(0, text.find('\n'));
  if (!line.empty() && line.back() == '\r')
    line.remove_suffix(1);
  return std::string(line);
}

// The file's bytes; nothing when it cannot be opened or read.
std::optional<std::string> ReadFileBytes(const std::string& name) {
  // The fclose deleter closes the file on every return path.
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(
      std::fopen(name.c_str(), "rb"), std::fclose);
  if (!file)
    return std::nullopt;
  std::string bytes;
  char block[4096];
  std::size_t got;
  while ((got = std::fread(block, 1, sizeof block, file.get())) > 0) {
    bytes.append(block, got);
  }
  // A zero from fread means either end of file or an error; ferror tells them apart, so a partly
  // read file is not used as the secret.
  if (std::ferror(file.get()))
    return std::nullopt;
  return bytes;
}

std::string FileSecret(const std::string& file) {
  const std::optional<std::string> bytes = ReadFileBytes(file);
  if (!bytes)
    throw ESecretUnavailable("the secret's file cannot be read");
  // Only the first line counts: "\nsecret" yields an empty line and raises, even though a later
  // line has text.
  std::string line = FirstLine(*bytes);
  if (line.empty())
    throw ESecretUnavailable("the secret's file has no first line");
  return line;
}

std::string CommandSecret(const std::string& command) {
  std::string output;
  if (!RunForOutput(command, output))
    throw ESecretUnavailable("the secret's command failed");
  std::string line = FirstLine(output);
  if (line.empty())
    throw ESecretUnavailable("the secret's command wrote no first line");
  return line;
}

bool TakesAccessToken(TIdLoginMechanism mechanism) {
  return mechanism == TIdLoginMechanism::XOAuth2 ||
         mechanism == TIdLoginMechanism::OAuthBearer;
}

// The token request the settings describe; raises when it cannot be made
// as they stand. Only TLS carries the client secret.
TTokenRequest TokenRequest(const TRunSettings& settings) {
  const std::string& url = settings.OAuthTokenURL;
  if (url.empty())
    throw ESecretUnavailable("an access token is wanted but none is given");
  if (url.size() <= kSecureScheme.size() ||
      !SameTextNoCase(url.substr(0, kSecureScheme.size()), kSecureScheme)) {
    throw ESecretUnavailable("the token URL is not an https URL");
  }
  if (settings.OAuthClientId.empty())
    throw ESecretUnavailable("the token request has no client id");
  TTokenRequest request;
  request.TokenURL = url;
  request.ClientId = settings.OAuthClientId;
  // A client secret file or command that fails raises here, before the empty check below.
  request.ClientSecret = ReadSecret(settings.OAuthClientSecret,
                                    settings.OAuthClientSecretFile,
                                    settings.OAuthClientSecretCommand);
  if (request.ClientSecret.empty())
    throw ESecretUnavailable("the token request has no client secret");
  request.Scope = settings.OAuthScope;
  request.CAFile = settings.CAFile;
  return request;
}

}  // namespace

std::optional<TIdLoginMechanism> ParseLoginMechanism(const std::string& text) {
  static constexpr struct {
    std::string_view name;
    TIdLoginMechanism mechanism;
  } kNames[] = {
      {"", TIdLoginMechanism::User},
      {"user", TIdLoginMechanism::User},
      {"plain", TIdLoginMechanism::Plain},
      {"xoauth2", TIdLoginMechanism::XOAuth2},
      {"oauthbearer", TIdLoginMechanism::OAuthBearer},
      {"apop", TIdLoginMechanism::APOP},
  };
  // The entries are tried in order and the first match wins; empty text matches the "" entry and
  // gives User.
  for (const auto& entry : kNames) {
    if (SameTextNoCase(text, entry.name))
      return entry.mechanism;
  }
  return std::nullopt;
}

std::string ReadSecret(const std::string& value, const std::string& file,
                       const std::string& command) {
  if (!value.empty())
    return value;
  if (!file.empty())
    return FileSecret(file);
  if (!command.empty())
    return CommandSecret(command);
  return std::string();
}

std::string ObtainLoginSecret(const TRunSettings& settings,
                              TIdLoginMechanism mechanism,
                              const TTokenSource& tokens) {
  std::string secret = ReadSecret(settings.Password, settings.PasswordFile,
                                  settings.PasswordCommand);
  // A given password wins even for the token mechanisms; other mechanisms may return it empty.
  if (!secret.empty() || !TakesAccessToken(mechanism))
    return secret;
  // The settings are checked before the token source, so their errors are reported even when the
  // source is empty.
  const TTokenRequest request = TokenRequest(settings);
  if (!tokens)
    throw ESecretUnavailable("this build cannot request access tokens");
  secret = tokens(request);
  if (secret.empty())
    throw ESecretUnavailable("the token request gave an empty token");
  return secret;
}
