#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "message/header_list.h"

// The names of a header block's lines, taken once, for looking up many
// headers in the same block: each lookup then compares names only.
class THeaderNames {
 public:
  explicit THeaderNames(const TIdHeaderList& lines);

  // TIdHeaderList::ValueOf for `name`, as long as the lines do not change.
  std::string ValueOf(std::string_view name) const;

 private:
  const TIdHeaderList& lines_;
  std::vector<std::string_view> names_;
};
