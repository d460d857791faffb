#include <windows.h>

#include "message/local_offset.h"

namespace {

class TWin32LocalOffset : public TLocalOffsetSource {
 public:
  bool CurrentOffsetSeconds(long& seconds) const override {
    TIME_ZONE_INFORMATION zone{};
    LONG bias;  // minutes to add to local time to get UTC
    switch (::GetTimeZoneInformation(&zone)) {
      case TIME_ZONE_ID_INVALID:
        return false;
      case TIME_ZONE_ID_DAYLIGHT:
        bias = zone.Bias + zone.DaylightBias;
        break;
      case TIME_ZONE_ID_STANDARD:
        bias = zone.Bias + zone.StandardBias;
        break;
      default:  // no daylight saving in this zone
        bias = zone.Bias;
        break;
    }
    seconds = -static_cast<long>(bias) * 60;
    return true;
  }
};

}  // namespace

const TLocalOffsetSource& SystemLocalOffset() {
  static const TWin32LocalOffset source;
  return source;
}
