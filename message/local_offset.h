#pragma once

#include "core/exception.h"

// The system could not tell its time-zone information.
VELDIN_FIXED_EXCEPTION(EIdFailedToRetreiveTimeZoneInfo, Exception,
                       "Failed attempting to retrieve time zone information.");

// Where the local offset from UTC comes from: the platform, or a test's
// stand-in.
class TLocalOffsetSource {
 public:
  virtual ~TLocalOffsetSource() = default;
  // Seconds east of UTC that apply now, daylight saving included; false
  // when the system cannot tell.
  virtual bool CurrentOffsetSeconds(long& seconds) const = 0;
};

// The platform's time-zone facility.
const TLocalOffsetSource& SystemLocalOffset();
