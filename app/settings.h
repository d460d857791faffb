#pragma once

#include <cstdint>
#include <optional>
#include <string>

// What the INI files and the switches decide for one run. Host, user,
// password and the watchdog interval go to the client and the timer once
// both passes are done.
// The watchdog's interval when nothing sets it, in milliseconds.
constexpr std::uint32_t kDefaultTimeout = 60000;

struct TRunSettings {
  bool GetNumOnly = false;
  bool GetHeaderOnly = false;
  bool GetMailSize = false;
  bool DelServerFile = false;
  // Send the loops' commands ahead when the server offers pipelining.
  bool Pipelining = false;
  std::int32_t NumOfRcv = 0;
  std::string Boundary;
  std::string IniFileName;
  std::string Host;
  std::string UserId;
  std::string Password;
  std::uint32_t Interval = kDefaultTimeout;  // watchdog, milliseconds; 0: off
  // Connection settings, checked only when the run connects: the port
  // (absent: the default of the TLS mode), the TLS mode as written
  // ("implicit", "starttls", "no" or empty) and the trusted certificates.
  std::optional<std::int32_t> Port;
  std::string TLS;
  std::string CAFile;
  // The address family to connect over: 4 or 6 for that one only, 0 for
  // both (IPv4 first).
  std::int32_t AddressFamily = 0;
  // The UIDL file (empty: none): with it, only messages not printed before
  // are handled.
  std::string UidlFile;
  // The login: the mechanism as written ("user", "plain", "xoauth2",
  // "oauthbearer", "apop" or empty; checked when the run connects) and
  // where the password, or access token, comes from when Password is
  // empty: the first line of a file, or of what a command prints.
  std::string Auth;
  std::string PasswordFile;
  std::string PasswordCommand;
  // The access token's own request, made when xoauth2 or oauthbearer has
  // no password from any source. The client secret has the same three
  // sources as the password.
  std::string OAuthTokenURL;
  std::string OAuthClientId;
  std::string OAuthClientSecret;
  std::string OAuthClientSecretFile;
  std::string OAuthClientSecretCommand;
  std::string OAuthScope;
  // Set once a switch named a password source: from then on the INI
  // file's sources no longer count, so the command line's source wins
  // whatever kind it is. The same for the client secret.
  bool PasswordFromSwitches = false;
  bool ClientSecretFromSwitches = false;
  // A trace of the session on standard error, secrets masked.
  bool Verbose = false;
};
