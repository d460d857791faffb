#pragma once

#include <utility>

#include "net/resolve.h"

// Keeps the host lookup away from the system while a test runs.
class LookupSeam {
 public:
  explicit LookupSeam(THostLookup lookup)
      : previous_(SetHostLookup(std::move(lookup))) {}
  ~LookupSeam() { SetHostLookup(std::move(previous_)); }

 private:
  THostLookup previous_;
};
