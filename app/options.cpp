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
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (IsSwitch(arg, "-d")) {
      settings.DelServerFile = true;
    } else if (IsSwitch(arg, "-n")) {
      settings.GetNumOnly = true;
    } else if (IsSwitch(arg, "-h")) {
      settings.GetHeaderOnly = true;
    } else if (IsSwitch(arg, "-m")) {
      settings.GetMailSize = true;
    } else if (IsSwitch(arg, "-b")) {
      settings.Boundary = ArgAt(args, ++i);
    } else if (IsSwitch(arg, "-r")) {
      settings.NumOfRcv = StrToInt(ArgAt(args, ++i));
    } else if (IsSwitch(arg, "-t")) {
      settings.Interval = TimeoutSeconds(ArgAt(args, ++i));
    } else if (IsSwitch(arg, "-u")) {
      settings.UserId = ArgAt(args, ++i);
    } else if (IsSwitch(arg, "-p")) {
      settings.Password = ArgAt(args, ++i);
    } else if (IsSwitch(arg, "-s")) {
      settings.Host = ArgAt(args, ++i);
    }
  }
}
