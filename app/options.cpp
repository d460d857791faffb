#include "app/options.h"

#include <string_view>

#include "core/convert.h"

namespace {

constexpr char kSection[] = "VELDIN";
// The largest number of seconds whose milliseconds fit the timer's 32 bits.
constexpr std::int64_t kMaxTimeoutSeconds = 4294967295LL / 1000;

bool IsSwitch(std::string_view arg, std::string_view name) {
  return arg.size() >= 2 && arg.substr(0, 2) == name;
}

std::string ArgAt(const std::vector<std::string>& args, std::size_t index) {
  return index < args.size() ? args[index] : std::string();
}

std::uint32_t TimeoutSeconds(const std::string& value) {
  const std::int64_t seconds = StrToInt64(value);
  // Negative or too long a time has no interval to stand for; it is refused
  // like any other value that is not a usable number.
  if (seconds < 0 || seconds > kMaxTimeoutSeconds) {
    throw NotAnIntegerError(value);
  }
  return static_cast<std::uint32_t>(seconds * 1000);
}

// The first password source named on the command line sets aside every
// source the INI files gave, so that source wins whatever its kind.
TRunSettings& PasswordSwitch(TRunSettings& settings) {
  if (!settings.PasswordFromSwitches) {
    settings.Password.clear();
    settings.PasswordFile.clear();
    settings.PasswordCommand.clear();
    settings.PasswordFromSwitches = true;
  }
  return settings;
}

TRunSettings& ClientSecretSwitch(TRunSettings& settings) {
  if (!settings.ClientSecretFromSwitches) {
    settings.OAuthClientSecret.clear();
    settings.OAuthClientSecretFile.clear();
    settings.OAuthClientSecretCommand.clear();
    settings.ClientSecretFromSwitches = true;
  }
  return settings;
}

// One switch of pass 2. Short ones match on the argument's first two bytes;
// long ones (beginning with "--", which no short one does) only as the
// whole argument, so they never shadow a short one.
struct TSwitch {
  std::string_view name;
  bool takes_value;
  void (*apply)(TRunSettings& settings, const std::string& value);

  bool Matches(std::string_view arg) const {
    return name.substr(0, 2) == "--" ? arg == name : IsSwitch(arg, name);
  }
};

using S = TRunSettings;
using V = const std::string&;

// In the order they are tried; the first match decides.
constexpr TSwitch kSwitches[] = {
    {"-d", false, [](S& s, V) { s.DelServerFile = true; }},
    {"-n", false, [](S& s, V) { s.GetNumOnly = true; }},
    {"-h", false, [](S& s, V) { s.GetHeaderOnly = true; }},
    {"-m", false, [](S& s, V) { s.GetMailSize = true; }},
    {"-b", true, [](S& s, V v) { s.Boundary = v; }},
    {"-r", true, [](S& s, V v) { s.NumOfRcv = StrToInt(v); }},
    {"-t", true, [](S& s, V v) { s.Interval = TimeoutSeconds(v); }},
    {"-u", true, [](S& s, V v) { s.UserId = v; }},
    {"-p", true, [](S& s, V v) { PasswordSwitch(s).Password = v; }},
    {"-s", true, [](S& s, V v) { s.Host = v; }},
    {"--port", true, [](S& s, V v) { s.Port = StrToInt(v); }},
    {"--tls", false, [](S& s, V) { s.TLS = "implicit"; }},
    {"--starttls", false, [](S& s, V) { s.TLS = "starttls"; }},
    {"--cafile", true, [](S& s, V v) { s.CAFile = v; }},
    {"--ipv4", false, [](S& s, V) { s.AddressFamily = 4; }},
    {"--ipv6", false, [](S& s, V) { s.AddressFamily = 6; }},
    {"--uidl-file", true, [](S& s, V v) { s.UidlFile = v; }},
    {"--auth", true, [](S& s, V v) { s.Auth = v; }},
    {"--password-file", true,
     [](S& s, V v) { PasswordSwitch(s).PasswordFile = v; }},
    {"--password-command", true,
     [](S& s, V v) { PasswordSwitch(s).PasswordCommand = v; }},
    {"--oauth-token-url", true, [](S& s, V v) { s.OAuthTokenURL = v; }},
    {"--oauth-client-id", true, [](S& s, V v) { s.OAuthClientId = v; }},
    {"--oauth-client-secret", true,
     [](S& s, V v) { ClientSecretSwitch(s).OAuthClientSecret = v; }},
    {"--oauth-client-secret-file", true,
     [](S& s, V v) { ClientSecretSwitch(s).OAuthClientSecretFile = v; }},
    {"--oauth-client-secret-command", true,
     [](S& s, V v) { ClientSecretSwitch(s).OAuthClientSecretCommand = v; }},
    {"--oauth-scope", true, [](S& s, V v) { s.OAuthScope = v; }},
    {"--pipelining", false, [](S& s, V) { s.Pipelining = true; }},
    {"--verbose", false, [](S& s, V) { s.Verbose = true; }},
};

const TSwitch* MatchSwitch(std::string_view arg) {
  for (const TSwitch& candidate : kSwitches) {
    if (candidate.Matches(arg)) {
      return &candidate;
    }
  }
  return nullptr;
}

// Calls `visit(switch, value)` for every argument in order, with a null
// switch for one that matches none; a value is the next argument whatever
// it looks like, and is never visited itself.
template <class Visit>
void WalkArguments(const std::vector<std::string>& args, Visit visit) {
  for (std::size_t i = 0; i < args.size(); ++i) {
    const TSwitch* found = MatchSwitch(args[i]);
    if (found == nullptr) {
      visit(nullptr, args[i]);
    } else if (found->takes_value) {
      visit(found, ArgAt(args, ++i));
    } else {
      visit(found, std::string());
    }
  }
}

}  // namespace

void ApplyIni(const TIniReader& ini, TRunSettings& settings) {
  settings.Host = ini.ReadString(kSection, "SERVER", "");
  settings.UserId = ini.ReadString(kSection, "USER", "");
  settings.Password = ini.ReadString(kSection, "PASSWORD", "");
  settings.Boundary = ini.ReadString(kSection, "Boundary", "");
  settings.NumOfRcv = ini.ReadInteger(kSection, "NumOfRcv", 0);
  // A negative value wraps into the timer's unsigned milliseconds.
  settings.Interval = static_cast<std::uint32_t>(
      ini.ReadInteger(kSection, "Timeout", kDefaultTimeout));
  settings.DelServerFile = ini.ReadBool(kSection, "DelServerFile", false);
  settings.GetHeaderOnly = ini.ReadBool(kSection, "GetHeaderOnly", false);
  settings.GetMailSize = ini.ReadBool(kSection, "GetMailSize", false);
  settings.GetNumOnly = ini.ReadBool(kSection, "GetNumOnly", false);
  settings.Port = ini.FindInteger(kSection, "Port");
  settings.TLS = ini.ReadString(kSection, "TLS", "");
  settings.CAFile = ini.ReadString(kSection, "CAFile", "");
  settings.AddressFamily = ini.ReadInteger(kSection, "AddressFamily", 0);
  settings.UidlFile = ini.ReadString(kSection, "UIDLFile", "");
  settings.Auth = ini.ReadString(kSection, "Auth", "");
  settings.PasswordFile = ini.ReadString(kSection, "PasswordFile", "");
  settings.PasswordCommand = ini.ReadString(kSection, "PasswordCommand", "");
  settings.OAuthTokenURL = ini.ReadString(kSection, "OAuthTokenURL", "");
  settings.OAuthClientId = ini.ReadString(kSection, "OAuthClientId", "");
  settings.OAuthClientSecret =
      ini.ReadString(kSection, "OAuthClientSecret", "");
  settings.OAuthClientSecretFile =
      ini.ReadString(kSection, "OAuthClientSecretFile", "");
  settings.OAuthClientSecretCommand =
      ini.ReadString(kSection, "OAuthClientSecretCommand", "");
  settings.OAuthScope = ini.ReadString(kSection, "OAuthScope", "");
  settings.Pipelining = ini.ReadBool(kSection, "Pipelining", false);
}

void ReadIniFiles(const std::vector<std::string>& args, TIniSource& source,
                  TRunSettings& settings) {
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (!IsSwitch(args[i], "-i")) {
      continue;
    }
    settings.IniFileName = ArgAt(args, i + 1);
    // The reader is released when this pass over it ends, also by an
    // exception.
    if (std::unique_ptr<TIniReader> ini = source.Open(settings.IniFileName)) {
      ApplyIni(*ini, settings);
    }
  }
}

void ApplySwitches(const std::vector<std::string>& args,
                   TRunSettings& settings) {
  WalkArguments(args,
                [&settings](const TSwitch* found, const std::string& value) {
                  if (found != nullptr) {
                    found->apply(settings, value);
                  }
                });
}

TInfoRequest FindInfoRequest(const std::vector<std::string>& args) {
  TInfoRequest request = TInfoRequest::kNone;
  WalkArguments(args, [&request](const TSwitch* found, const std::string& arg) {
    if (found != nullptr || request != TInfoRequest::kNone) {
      return;
    }
    if (arg == "--help") {
      request = TInfoRequest::kHelp;
    } else if (arg == "--version") {
      request = TInfoRequest::kVersion;
    }
  });
  return request;
}
