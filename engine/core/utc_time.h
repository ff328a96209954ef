// UTC date and time texts in the ISO 8601 form the back end exchanges
// ("2021-03-04T05:06:07Z"), and the conversion of a broken-down UTC time to
// seconds since 1970-01-01T00:00:00Z that does not depend on the machine's
// time zone.
#pragma once

#include <cstdint>
#include <ctime>

#include "engine/core/string.h"

namespace Arvenne::Core {

class Time {
 public:
  // Reads year-month-dayThour:minute:second (anything after the seconds is
  // ignored). False unless all six numbers were read, and then `out` may be
  // partly written. On success the month is 0-based, the year counts from
  // 1900, daylight saving is 0 and the weekday -1; the day of the year is
  // left as it was.
  static bool UtcStringToTime(tm* out, const Basic_string<char>& text);
  // "%d-%02d-%02dT%02d:%02d:%02dZ".
  static void UtcTimeToString(Basic_string<char>& out, tm time);
  // Seconds since the epoch of a broken-down UTC time, or -1 for a time
  // before 1970 or a month outside 0-11. Fields out of their usual ranges are
  // folded in; a leap second (60) gives the second before it.
  static int64_t timegm(tm* time);

 private:
  static int64_t sub_mkgmt(tm* time);
};

}  // namespace Arvenne::Core
