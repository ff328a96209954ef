#include "engine/core/utc_time.h"

#include <gtest/gtest.h>

using Arvenne::String;
using Arvenne::Core::Time;

namespace {

tm Make(int year, int month, int day, int hour, int minute, int second) {
  tm t{};
  t.tm_year = year - 1900;
  t.tm_mon = month - 1;
  t.tm_mday = day;
  t.tm_hour = hour;
  t.tm_min = minute;
  t.tm_sec = second;
  return t;
}

}  // namespace

TEST(UtcTime, ReadsAndWritesTexts) {
  for (const char* text : {"2021-03-04T05:06:07Z", "2021-3-4T5:6:7", "2021-03-04T05:06:07.250+02:00"}) {
    SCOPED_TRACE(text);
    tm t{};
    t.tm_yday = 77;
    t.tm_isdst = 1;
    ASSERT_TRUE(Time::UtcStringToTime(&t, String(text)));
    EXPECT_EQ(121, t.tm_year);
    EXPECT_EQ(2, t.tm_mon);
    EXPECT_EQ(4, t.tm_mday);
    EXPECT_EQ(5, t.tm_hour);
    EXPECT_EQ(6, t.tm_min);
    EXPECT_EQ(7, t.tm_sec);
    EXPECT_EQ(-1, t.tm_wday);
    EXPECT_EQ(0, t.tm_isdst);
    EXPECT_EQ(77, t.tm_yday);
    String back;
    Time::UtcTimeToString(back, t);
    EXPECT_EQ(String("2021-03-04T05:06:07Z"), back);
  }
}

TEST(UtcTime, RefusesIncompleteTexts) {
  for (const char* text : {"2021-03-04", "2021-03-04T05:06", "2021/03/04T05:06:07", "", "T", "x2021-03-04T05:06:07",
                           "2021-03-04T05:06:99999999999", "99999999999-03-04T05:06:07"}) {
    SCOPED_TRACE(text);
    tm t{};
    EXPECT_FALSE(Time::UtcStringToTime(&t, String(text)));
  }
}

TEST(UtcTime, SecondsSinceTheEpoch) {
  struct Case {
    tm time;
    int64_t seconds;
  } cases[] = {
      {Make(1970, 1, 1, 0, 0, 0), 0},
      {Make(2000, 3, 1, 0, 0, 0), 951868800},
      {Make(2000, 2, 29, 23, 59, 59), 951868799},
      {Make(2038, 1, 19, 3, 14, 8), 2147483648LL},
      {Make(1969, 12, 31, 23, 59, 59), -1},
      {Make(1969, 6, 1, 0, 0, 0), -1},
      {Make(2016, 12, 31, 23, 59, 60), 1483228799},  // leap second: the second before
      {Make(2021, 1, 32, 0, 0, 0), 1612137600},      // the day folds into February
      {Make(2021, 3, 1, -1, 0, 0), 1614553200},
      {Make(2021, 13, 1, 0, 0, 0), -1},
      {Make(2021, 0, 1, 0, 0, 0), -1},
      {Make(1970, 1, 1, -1, 0, 0), -1},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.seconds);
    EXPECT_EQ(c.seconds, Time::timegm(&c.time));
  }
}

TEST(UtcTime, AgreesWithTheCLibraryAcrossTheYears) {
  for (int64_t t = 0; t < 5000000000LL; t += 86399LL * 37 + 13) {
    const time_t asTime = static_cast<time_t>(t);
    tm broken{};
    ASSERT_NE(nullptr, gmtime_r(&asTime, &broken));
    EXPECT_EQ(t, Time::timegm(&broken));
  }
}

TEST(UtcTime, HugeFieldsFailWithoutOverflow) {
  tm t = Make(2000, 1, 1, 0, 0, 0);
  t.tm_year = 2147483647;
  t.tm_mday = 2147483647;
  EXPECT_EQ(-1, Time::timegm(&t));
}
