// The two passes over the arguments: INI files named by "-i", then the
// switches, against a plain walk of the rules. The input is the argument
// list, one argument a line.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/options.h"
#include "fuzz/check.h"
#include "fuzz/reference_convert.h"

namespace {

std::vector<std::string> SplitArguments(std::string_view input) {
  std::vector<std::string> args;
  if (input.empty()) {
    return args;
  }
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = input.find('\n', start);
    args.emplace_back(input.substr(start, end - start));
    if (end == std::string_view::npos) {
      return args;
    }
    start = end + 1;
  }
}

// Files exist when their name is plain letters, digits and dots; each holds
// its own name as the server and its length as the message number, so the
// settings show which file was read last.
class FakeIniSource : public TIniSource {
 public:
  std::unique_ptr<TIniReader> Open(const std::string& name) override {
    asked.push_back(name);
    if (!Exists(name)) {
      return nullptr;
    }
    return std::make_unique<TIniFile>(
        "[VELDIN]\nSERVER=" + name +
        "\nNumOfRcv=" + std::to_string(name.size()) + "\n");
  }
  static bool Exists(std::string_view name) {
    if (name.empty()) {
      return false;
    }
    for (char c : name) {
      const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                         (c >= '0' && c <= '9') || c == '.';
      if (!plain) {
        return false;
      }
    }
    return true;
  }
  std::vector<std::string> asked;
};

bool Matches(const std::string& arg, std::string_view name) {
  return arg.size() >= 2 && arg[0] == name[0] && arg[1] == name[1];
}

std::string Arg(const std::vector<std::string>& args, std::size_t i) {
  return i < args.size() ? args[i] : std::string();
}

// Pass 1 by the rules; also the names it asks for, in order.
TRunSettings ExpectedAfterIni(const std::vector<std::string>& args,
                              std::vector<std::string>& asked) {
  TRunSettings expected;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (!Matches(args[i], "-i")) {
      continue;
    }
    const std::string name = Arg(args, i + 1);
    asked.push_back(name);
    expected.IniFileName = name;
    if (FakeIniSource::Exists(name)) {
      const std::string file_name = expected.IniFileName;
      expected = TRunSettings{};
      expected.IniFileName = file_name;
      expected.Host = name;
      expected.NumOfRcv = static_cast<std::int32_t>(name.size());
    }
  }
  return expected;
}

// Pass 2 by the rules; the text of the first value that is no usable
// number, if any (the walk stops there).
std::optional<std::string> ApplyExpected(const std::vector<std::string>& args,
                                         TRunSettings& expected) {
  // Seconds whose milliseconds do not fit the timer's count are refused
  // like a malformed number.
  constexpr std::int64_t kMaxSeconds = 4294967295LL / 1000;
  bool password_named = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (Matches(arg, "-d")) {
      expected.DelServerFile = true;
    } else if (Matches(arg, "-n")) {
      expected.GetNumOnly = true;
    } else if (Matches(arg, "-h")) {
      expected.GetHeaderOnly = true;
    } else if (Matches(arg, "-m")) {
      expected.GetMailSize = true;
    } else if (Matches(arg, "-b")) {
      expected.Boundary = Arg(args, ++i);
    } else if (Matches(arg, "-r")) {
      const std::string value = Arg(args, ++i);
      const std::optional<std::int64_t> number = RefConvert(value, 32);
      if (!number) {
        return value;
      }
      expected.NumOfRcv = static_cast<std::int32_t>(*number);
    } else if (Matches(arg, "-t")) {
      const std::string value = Arg(args, ++i);
      const std::optional<std::int64_t> seconds = RefConvert(value, 64);
      if (!seconds || *seconds < 0 || *seconds > kMaxSeconds) {
        return value;
      }
      expected.Interval = static_cast<std::uint32_t>(*seconds * 1000);
    } else if (Matches(arg, "-u")) {
      expected.UserId = Arg(args, ++i);
    } else if (Matches(arg, "-p")) {
      password_named = true;
      expected.Password = Arg(args, ++i);
    } else if (arg == "--password-file" || arg == "--password-command") {
      // The first password source named by a switch sets aside the INI
      // file's password.
      if (!password_named) {
        expected.Password.clear();
        password_named = true;
      }
      ++i;
    } else if (arg == "--uidl-file" || arg == "--auth" ||
               arg.rfind("--oauth-", 0) == 0) {
      // Switches with a value this check does not compare: the value is
      // consumed all the same.
      if (arg == "--uidl-file" || arg == "--auth" ||
          arg == "--oauth-token-url" || arg == "--oauth-client-id" ||
          arg == "--oauth-client-secret" ||
          arg == "--oauth-client-secret-file" ||
          arg == "--oauth-client-secret-command" || arg == "--oauth-scope") {
        ++i;
      }
    } else if (Matches(arg, "-s")) {
      expected.Host = Arg(args, ++i);
    } else if (arg == "--port") {
      const std::string value = Arg(args, ++i);
      const std::optional<std::int64_t> number = RefConvert(value, 32);
      if (!number) {
        return value;
      }
      expected.Port = static_cast<std::int32_t>(*number);
    } else if (arg == "--tls") {
      expected.TLS = "implicit";
    } else if (arg == "--starttls") {
      expected.TLS = "starttls";
    } else if (arg == "--cafile") {
      expected.CAFile = Arg(args, ++i);
    }
  }
  return std::nullopt;
}

bool SameSettings(const TRunSettings& a, const TRunSettings& b) {
  return a.GetNumOnly == b.GetNumOnly && a.GetHeaderOnly == b.GetHeaderOnly &&
         a.GetMailSize == b.GetMailSize && a.DelServerFile == b.DelServerFile &&
         a.NumOfRcv == b.NumOfRcv && a.Boundary == b.Boundary &&
         a.IniFileName == b.IniFileName && a.Host == b.Host &&
         a.UserId == b.UserId && a.Password == b.Password &&
         a.Interval == b.Interval && a.Port == b.Port && a.TLS == b.TLS &&
         a.CAFile == b.CAFile;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  const std::vector<std::string> args = SplitArguments(
      std::string_view(reinterpret_cast<const char*>(data), size));

  FakeIniSource source;
  TRunSettings settings;
  RaisedOnly<>([&] { ReadIniFiles(args, source, settings); });
  std::vector<std::string> asked;
  TRunSettings expected = ExpectedAfterIni(args, asked);
  FUZZ_CHECK(source.asked == asked);
  FUZZ_CHECK(SameSettings(settings, expected));

  const std::exception_ptr raised =
      RaisedOnly<EConvertError>([&] { ApplySwitches(args, settings); });
  const std::optional<std::string> refused = ApplyExpected(args, expected);
  FUZZ_CHECK(raised.operator bool() == refused.has_value());
  if (const EConvertError* error = As<EConvertError>(raised)) {
    FUZZ_CHECK(error->Message() == RefNotAnIntegerMessage(*refused));
  }
  FUZZ_CHECK(SameSettings(settings, expected));
  return 0;
}
