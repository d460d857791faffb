#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Read access to the values of one INI file. Integers and Booleans are
// read as text and converted by the program's own rules, whatever reader
// supplies the text.
class TIniReader {
 public:
  virtual ~TIniReader() = default;

  // The value, at most 2047 bytes, or `fallback` when the section or key is
  // absent.
  virtual std::string ReadString(std::string_view section, std::string_view key,
                                 std::string_view fallback) const = 0;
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
};

// Reads settings from the text of an INI file the way the system's profile
// reader does for what the program relies on: section and key names without
// regard to case, the first section and key of a name win, blanks around
// names and values dropped, one pair of matching quotes around a value
// dropped, ";" lines are comments, values cut to 2047 bytes. Lines end at
// CR LF, LF or a lone CR; a "[" line without "]" opens no section; a UTF-8
// byte-order mark at the start of the text is skipped.
class TIniFile : public TIniReader {
 public:
  explicit TIniFile(std::string_view text);

  std::string ReadString(std::string_view section, std::string_view key,
                         std::string_view fallback) const override;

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

// Where INI files come from, so the options can be read without files.
class TIniSource {
 public:
  virtual ~TIniSource() = default;
  // A reader of the file `name`, or null when no such file exists (a
  // directory does not count).
  virtual std::unique_ptr<TIniReader> Open(const std::string& name) = 0;
};

// Files relative to the current directory, read by their full path.
class TIniFileSource : public TIniSource {
 public:
  std::unique_ptr<TIniReader> Open(const std::string& name) override;
};
