/*
 * Reports the POSIX local offset as tm_gmtoff from localtime_r of the current time, which includes
 * daylight saving. A failure of time or localtime_r reports false.
 */
#include <ctime>

#include "message/local_offset.h"

namespace {

class TPosixLocalOffset : public TLocalOffsetSource {
 public:
  bool CurrentOffsetSeconds(long& seconds) const override {
    const std::time_t now = std::time(nullptr);
    if (now == static_cast<std::time_t>(-1))
      return false;
    std::tm local{};
    if (localtime_r(&now, &local) == nullptr)
      return false;
    seconds = local.tm_gmtoff;
    return true;
  }
};

}  // namespace

const TLocalOffsetSource& SystemLocalOffset() {
  static const TPosixLocalOffset source;
  return source;
}
