// The INI text reader and the mapping of its ten keys onto the settings.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "app/ini_file.h"
#include "app/options.h"
#include "fuzz/check.h"
#include "fuzz/reference_convert.h"
#include "fuzz/reference_lines.h"

namespace {

constexpr std::string_view kSection = "VELDIN";
constexpr std::string_view kKeys[] = {
    "SERVER",  "USER",          "PASSWORD",      "Boundary",    "NumOfRcv",
    "Timeout", "DelServerFile", "GetHeaderOnly", "GetMailSize", "GetNumOnly"};

// An integer value as the rules read the text: "0x"/"0X" before more text
// means hexadecimal, any failure gives the default.
std::int32_t ExpectedInteger(const std::string& text, std::int32_t fallback) {
  const bool hex =
      text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
  const std::string number = hex ? "$" + text.substr(2) : text;
  return static_cast<std::int32_t>(RefConvert(number, 32).value_or(fallback));
}

void CheckKey(const TIniFile& ini, std::string_view key) {
  const std::string value = ini.ReadString(kSection, key, "");
  FUZZ_CHECK(value.size() <= 2047);
  FUZZ_CHECK(value.find_first_of("\r\n") == std::string::npos);
  // Section and key names are found without regard to case.
  FUZZ_CHECK(ini.ReadString(RefLowerCase(kSection), RefLowerCase(key), "") ==
             value);
  // A fallback shows only when the key is absent, and then whole.
  const std::string a = ini.ReadString(kSection, key, "\x01");
  const std::string b = ini.ReadString(kSection, key, "\x02");
  FUZZ_CHECK(a == b || (a == "\x01" && b == "\x02" && value.empty()));

  for (const std::int32_t fallback : {0, 1, 60000, -5}) {
    FUZZ_CHECK(ini.ReadInteger(kSection, key, fallback) ==
               ExpectedInteger(value, fallback));
  }
  FUZZ_CHECK(ini.ReadBool(kSection, key, false) ==
             (ExpectedInteger(value, 0) != 0));
  FUZZ_CHECK(ini.ReadBool(kSection, key, true) ==
             (ExpectedInteger(value, 1) != 0));
}

// Every one of the ten settings comes from the file, present or not.
void CheckSettings(const TIniFile& ini) {
  TRunSettings settings;
  settings.GetNumOnly = settings.GetHeaderOnly = true;
  settings.GetMailSize = settings.DelServerFile = true;
  settings.NumOfRcv = 99;
  settings.Host = settings.UserId = settings.Password = "before";
  settings.Boundary = settings.IniFileName = "before";
  settings.Interval = 7;
  RaisedOnly<>([&] { ApplyIni(ini, settings); });
  FUZZ_CHECK(settings.Host == ini.ReadString(kSection, "SERVER", ""));
  FUZZ_CHECK(settings.UserId == ini.ReadString(kSection, "USER", ""));
  FUZZ_CHECK(settings.Password == ini.ReadString(kSection, "PASSWORD", ""));
  FUZZ_CHECK(settings.Boundary == ini.ReadString(kSection, "Boundary", ""));
  FUZZ_CHECK(settings.NumOfRcv == ini.ReadInteger(kSection, "NumOfRcv", 0));
  FUZZ_CHECK(settings.Interval == static_cast<std::uint32_t>(ini.ReadInteger(
                                      kSection, "Timeout", 60000)));
  FUZZ_CHECK(settings.DelServerFile ==
             ini.ReadBool(kSection, "DelServerFile", false));
  FUZZ_CHECK(settings.GetHeaderOnly ==
             ini.ReadBool(kSection, "GetHeaderOnly", false));
  FUZZ_CHECK(settings.GetMailSize ==
             ini.ReadBool(kSection, "GetMailSize", false));
  FUZZ_CHECK(settings.GetNumOnly ==
             ini.ReadBool(kSection, "GetNumOnly", false));
  FUZZ_CHECK(settings.IniFileName == "before");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  RaisedOnly<>([&] {
    const TIniFile ini(text);
    for (std::string_view key : kKeys) {
      CheckKey(ini, key);
    }
    CheckSettings(ini);
    // The first section and key of a name win, whatever follows.
    const TIniFile first("[VELDIN]\nSERVER=first\n" + text);
    FUZZ_CHECK(first.ReadString(kSection, "SERVER", "") == "first");
  });
  return 0;
}
