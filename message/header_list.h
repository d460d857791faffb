#pragma once

#include <string>
#include <string_view>

#include "core/strings.h"

// The header lines of a message, one physical line per entry (continuation
// lines included, as received), with lookups by header name.
class TIdHeaderList : public TStringList {
 public:
  const std::string& Separator() const { return separator_; }
  bool KeepNameCase() const { return keep_name_case_; }
  void SetKeepNameCase(bool value) { keep_name_case_ = value; }
  bool JoinContinuations() const { return join_continuations_; }
  void SetJoinContinuations(bool value) { join_continuations_ = value; }

  // The text before the first ":" of the line, blanks kept; upper-cased
  // unless KeepNameCase. Empty for a line without ":" or an index out of range.
  std::string NameOfLine(int index) const;
  // The name of the line as it stands, letter case kept; it equals
  // NameOfLine regardless of case.
  std::string_view NameView(int index) const;
  // Index of the first line whose name equals `name` regardless of case; -1.
  int FindName(std::string_view name) const;
  // The text after the first ":", with the following continuation lines
  // joined in and leading blanks removed. Empty for an index out of range.
  std::string ValueOfLine(int index) const;
  std::string ValueOf(std::string_view name) const;

 private:
  // Where the name of `line` ends: the separator without its trailing blanks.
  std::size_t NameEnd(std::string_view line) const;
  bool HasLine(int index) const { return index >= 0 && index < Count(); }

  std::string separator_ = ": ";
  bool keep_name_case_ = false;
  bool join_continuations_ = true;
};
