#include "app/ini_file.h"

#include "core/convert.h"
#include "core/text.h"

namespace {

constexpr std::size_t kMaxValue = 2047;
constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";

// Splits the text into lines ended by CR LF, LF or a lone CR, as the
// system's reader does; a byte-order mark before the first line is dropped.
std::vector<std::string_view> Lines(std::string_view text) {
  if (text.starts_with(kUtf8ByteOrderMark)) {
    text.remove_prefix(kUtf8ByteOrderMark.size());
  }
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const std::size_t end = text.find_first_of("\r\n");
    lines.push_back(text.substr(0, end));
    if (end == std::string_view::npos) {
      break;
    }
    const bool crlf =
        text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n';
    text.remove_prefix(end + (crlf ? 2 : 1));
  }
  return lines;
}

// A section header is "[" name "]"; a "[" line without "]" is read as any
// other line.
std::optional<std::string_view> SectionName(std::string_view line) {
  if (line.front() != '[') {
    return std::nullopt;
  }
  const std::size_t close = line.find(']');
  if (close == std::string_view::npos) {
    return std::nullopt;
  }
  return line.substr(1, close - 1);
}

std::string_view Unquote(std::string_view value) {
  if (value.size() >= 2 && value.front() == value.back() &&
      (value.front() == '"' || value.front() == '\'')) {
    return value.substr(1, value.size() - 2);
  }
  return value;
}

}  // namespace

TIniFile::TIniFile(std::string_view text) {
  for (std::string_view raw : Lines(text)) {
    const std::string_view line = TrimView(raw);
    if (line.empty() || line.front() == ';') {
      continue;
    }
    if (const std::optional<std::string_view> name = SectionName(line)) {
      sections_.push_back(Trim(*name));
      continue;
    }
    const std::size_t equals = line.find('=');
    if (sections_.empty() || equals == std::string_view::npos) {
      continue;
    }
    std::string value(Unquote(TrimView(line.substr(equals + 1))));
    if (value.size() > kMaxValue) {
      value.resize(kMaxValue);
    }
    entries_.push_back(
        {sections_.size() - 1, Trim(line.substr(0, equals)), std::move(value)});
  }
}

std::optional<std::string> TIniFile::Find(std::string_view section,
                                          std::string_view key) const {
  // Only the first section of a name counts, as with the system's reader.
  std::size_t index = 0;
  while (index < sections_.size() &&
         !SameTextNoCase(sections_[index], section)) {
    ++index;
  }
  for (const TEntry& entry : entries_) {
    if (entry.section == index && SameTextNoCase(entry.key, key)) {
      return entry.value;
    }
  }
  return std::nullopt;
}

std::string TIniFile::ReadString(std::string_view section, std::string_view key,
                                 std::string_view fallback) const {
  std::optional<std::string> value = Find(section, key);
  return value ? *value : std::string(fallback);
}

std::int32_t TIniReader::ReadInteger(std::string_view section,
                                     std::string_view key,
                                     std::int32_t fallback) const {
  return FindInteger(section, key).value_or(fallback);
}

std::optional<std::int32_t> TIniReader::FindInteger(
    std::string_view section, std::string_view key) const {
  std::string text = ReadString(section, key, "");
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    // "0x1E" is read as "$1E". Edited in place: the concatenation trips a
    // false overlap warning of the compiler at -O3.
    text.erase(0, 1);
    text[0] = '$';
  }
  std::int32_t value = 0;
  if (!TryStrToInt(text, value)) {
    return std::nullopt;
  }
  return value;
}

bool TIniReader::ReadBool(std::string_view section, std::string_view key,
                          bool fallback) const {
  return ReadInteger(section, key, fallback ? 1 : 0) != 0;
}
