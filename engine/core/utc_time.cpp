#include "engine/core/utc_time.h"

#include <climits>

#include "engine/core/string_functions.h"

namespace Arvenne::Core {

namespace {

// One "%d" of the C scanner: optional blanks, an optional sign and digits.
// Unlike the scanner it refuses values outside int instead of leaving them
// undefined.
bool ScanInt(const char*& p, int* out) {
  while (*p == ' ' || (*p >= '\t' && *p <= '\r')) ++p;
  const bool negative = *p == '-';
  if (*p == '-' || *p == '+') ++p;
  if (*p < '0' || *p > '9') return false;
  long long value = 0;
  for (; *p >= '0' && *p <= '9'; ++p) {
    value = value * 10 + (*p - '0');
    if (value > static_cast<long long>(INT_MAX) + 1) return false;
  }
  if (negative) value = -value;
  if (value > INT_MAX || value < INT_MIN) return false;
  *out = static_cast<int>(value);
  return true;
}

constexpr int c_aDaysBeforeMonth[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};

}  // namespace

bool Time::UtcStringToTime(tm* out, const Basic_string<char>& text) {
  int* const fields[6] = {&out->tm_year, &out->tm_mon, &out->tm_mday,
                          &out->tm_hour, &out->tm_min, &out->tm_sec};
  const char separators[6] = {'-', '-', 'T', ':', ':', '\0'};
  const char* p = text.c_str();
  for (int i = 0; i < 6; ++i) {
    if (!ScanInt(p, fields[i])) return false;
    if (separators[i] && *p++ != separators[i]) return false;
  }
  out->tm_mon -= 1;
  out->tm_year -= 1900;
  out->tm_isdst = 0;
  out->tm_wday = -1;
  return true;
}

void Time::UtcTimeToString(Basic_string<char>& out, tm time) {
  Sprintf(out, "%lld-%02d-%02dT%02d:%02d:%02dZ", static_cast<long long>(time.tm_year) + 1900,
          time.tm_mon + 1, time.tm_mday, time.tm_hour, time.tm_min, time.tm_sec);
}

int64_t Time::sub_mkgmt(tm* time) {
  if (static_cast<unsigned>(time->tm_mon) > 11u || time->tm_year < 70) return -1;
  // 64-bit throughout: the fields are ints and may be far out of range.
  int64_t y = int64_t(time->tm_year) + 1900;
  if (time->tm_mon < 2) --y;
  const int64_t days = (int64_t(time->tm_year) - 70) * 365 + y / 4 - y / 100 + y / 400 - 477 +
                       c_aDaysBeforeMonth[time->tm_mon] + time->tm_mday - 1;
  const int64_t seconds = ((days * 24 + time->tm_hour) * 60 + time->tm_min) * 60 + time->tm_sec;
  return seconds < 0 ? -1 : seconds;
}

int64_t Time::timegm(tm* time) {
  const int64_t t = sub_mkgmt(time);
  if (t == -1) return -1;
  const time_t asTime = static_cast<time_t>(t);
  tm back{};
  if (!gmtime_r(&asTime, &back)) return -1;  // beyond the years the C library can name
  const int64_t c = sub_mkgmt(&back);
  if (c == -1) return -1;
  int64_t result = t;
  if (c < t || back.tm_sec != time->tm_sec) {
    // A leap second or another second outside 0-59: look around the
    // corrected value for the time whose seconds field matches.
    const int64_t base = 2 * t - c;
    const int64_t offsets[5] = {0, 2, -2, 1, -1};
    bool found = false;
    for (int64_t offset : offsets) {
      const time_t probe = static_cast<time_t>(base + offset);
      tm check{};
      if (gmtime_r(&probe, &check) && check.tm_sec == time->tm_sec) {
        result = base + offset;
        found = true;
        break;
      }
    }
    if (!found) result = time->tm_sec < 60 ? base : base - 1;
  }
  return result < 0 ? -1 : result;
}

}  // namespace Arvenne::Core
