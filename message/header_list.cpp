#include "message/header_list.h"

#include "core/text.h"

namespace {

bool IsSpaceOrTab(char c) { return c == ' ' || c == '\t'; }

}  // namespace

std::size_t TIdHeaderList::NameEnd(std::string_view line) const {
  // 1-based position of the name's end marker, 0 when the line has none.
  // Upper-casing only touches single-byte letters, so searching the line
  // as it is finds the same place as searching its upper-cased copy.
  return FindSubstring(TrimRightView(separator_), line);
}

std::string_view TIdHeaderList::NameView(int index) const {
  if (!HasLine(index))
    return std::string_view();
  const std::string_view line = Get(index);
  const std::size_t end = NameEnd(line);
  return end == 0 ? std::string_view() : line.substr(0, end - 1);
}

std::string TIdHeaderList::NameOfLine(int index) const {
  const std::string_view name = NameView(index);
  return keep_name_case_ ? std::string(name) : UpperCase(name);
}

int TIdHeaderList::FindName(std::string_view name) const {
  // The comparison ignores case, so upper-casing the line's name first
  // would not change its outcome.
  const int n = Count();
  for (int i = 0; i < n; ++i) {
    if (SameTextNoCase(NameView(i), name))
      return i;
  }
  return -1;
}

std::string TIdHeaderList::ValueOfLine(int index) const {
  if (!HasLine(index))
    return std::string();
  const std::string_view line = Get(index);
  const std::size_t end = NameEnd(line);
  // A line without the marker has no text after it, so its own part of the
  // value is empty; continuation lines may still follow.
  const std::size_t marker = TrimRightView(separator_).size();
  std::string value(end == 0 ? std::string_view()
                             : line.substr(end - 1 + marker));
  if (join_continuations_) {
    for (int i = index + 1; i < Count(); ++i) {
      const std::string_view next = Get(i);
      if (next.empty() || !IsSpaceOrTab(next.front()))
        break;
      if (!value.empty() && !IsSpaceOrTab(value.back()))
        value += ' ';
      value += TrimLeftView(next);
    }
  }
  value.erase(0, value.size() - TrimLeftView(value).size());
  return value;
}

std::string TIdHeaderList::ValueOf(std::string_view name) const {
  return ValueOfLine(FindName(name));
}
