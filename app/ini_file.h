#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Reads settings from the text of an INI file the way the system's profile
// reader does for what the program relies on: section and key names without
// regard to case, the first section and key of a name win, blanks around
// names and values dropped, one pair of matching quotes around a value
// dropped, ";" lines are comments, values cut to 2047 bytes.
class TIniFile {
 public:
  explicit TIniFile(std::string_view text);

  // The value, or `fallback` when the section or key is absent.
  std::string ReadString(std::string_view section, std::string_view key,
                         std::string_view fallback) const;
  // The value as an integer ("0x"/"0X" prefix: hexadecimal), or `fallback`
  // when absent, empty or not a number.
  std::int32_t ReadInteger(std::string_view section, std::string_view key,
                           std::int32_t fallback) const;
  // The value as ReadInteger reads it; nothing when absent, empty or not a
  // number.
  std::optional<std::int32_t> FindInteger(std::string_view section,
                                          std::string_view key) const;
  // ReadInteger with 1 or 0 as the default, true when not 0.
  bool ReadBool(std::string_view section, std::string_view key,
                bool fallback) const;

 private:
  struct TEntry {
    std::size_t section;  // index into sections_
    std::string key;
    std::string value;
  };
  std::optional<std::string> Find(std::string_view section,
                                  std::string_view key) const;

  std::vector<std::string> sections_;
  std::vector<TEntry> entries_;
};

// Where INI texts come from, so the options can be read without files.
class TIniSource {
 public:
  virtual ~TIniSource() = default;
  // The text of the file `name`, or nothing when no such file exists (a
  // directory does not count).
  virtual std::optional<std::string> Load(const std::string& name) = 0;
};

// Files relative to the current directory.
class TIniFileSource : public TIniSource {
 public:
  std::optional<std::string> Load(const std::string& name) override;
};
