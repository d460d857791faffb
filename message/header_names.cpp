/*
 * Reads each line's name once, in line order; ValueOf then returns the value of the first name
 * that matches regardless of case, or an empty string.
 */
#include "message/header_names.h"

#include "core/text.h"

THeaderNames::THeaderNames(const TIdHeaderList& lines) : lines_(lines) {
  const int n = lines.Count();
  names_.reserve(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) names_.push_back(lines.NameView(i));
}

std::string THeaderNames::ValueOf(std::string_view name) const {
  for (std::size_t i = 0; i < names_.size(); ++i) {
    if (SameTextNoCase(names_[i], name))
      return lines_.ValueOfLine(static_cast<int>(i));
  }
  return std::string();
}
