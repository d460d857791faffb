/*
 * Reports a broken fuzz property on stderr and aborts the process, and compares a string list with
 * the lines it is expected to hold.
 */
#include "fuzz/check.h"

#include <cstdio>
#include <cstdlib>

void Finding(std::string_view what, std::string_view detail) {
  std::fprintf(stderr, "FINDING: %.*s\n", static_cast<int>(what.size()),
               what.data());
  if (!detail.empty()) {
    std::fprintf(stderr, "  detail: %.*s\n", static_cast<int>(detail.size()),
                 detail.data());
  }
  std::abort();
}

bool SameLines(const TStrings& list, const std::vector<std::string>& lines) {
  // Counts are compared first, so Get(i) and lines[i] stay in range.
  if (list.Count() != static_cast<int>(lines.size())) {
    return false;
  }
  for (int i = 0; i < list.Count(); ++i) {
    if (list.Get(i) != lines[i]) {
      return false;
    }
  }
  return true;
}
