#include "platform/local_time.h"

#include <gtest/gtest.h>
#include <time.h>

#include <cstdlib>
#include <random>
#include <string>

namespace px {
namespace {

// Runs the test body in the zone `zone` and puts the process's zone back afterwards.
class ZoneScope {
 public:
  explicit ZoneScope(const char* zone) {
    const char* old = std::getenv("TZ");
    hadOld_ = old != nullptr;
    if (old) old_ = old;
    setenv("TZ", zone, 1);
    tzset();
  }
  ~ZoneScope() {
    if (hadOld_) {
      setenv("TZ", old_.c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }

 private:
  bool hadOld_ = false;
  std::string old_;
};

testing::AssertionResult SameAsLocaltime(int64_t seconds) {
  const time_t t = time_t(seconds);
  tm expected{};
  localtime_r(&t, &expected);
  const LocalTime got = ToLocalTime(seconds);
  if (got.year == expected.tm_year + 1900 && got.month == expected.tm_mon + 1 &&
      got.day == expected.tm_mday && got.hour == expected.tm_hour &&
      got.minute == expected.tm_min && got.second == expected.tm_sec)
    return testing::AssertionSuccess();
  return testing::AssertionFailure()
         << "at " << seconds << ": got " << got.year << "-" << int(got.month) << "-" << int(got.day)
         << " " << int(got.hour) << ":" << int(got.minute) << ":" << int(got.second)
         << ", localtime_r " << expected.tm_year + 1900 << "-" << expected.tm_mon + 1 << "-"
         << expected.tm_mday << " " << expected.tm_hour << ":" << expected.tm_min << ":"
         << expected.tm_sec;
}

// Zones with daylight saving, with offsets that are not whole hours (so a change falls inside
// an hour of UTC), one with leap seconds and plain UTC.
const char* const kZones[] = {"Europe/Berlin",       "America/St_Johns",    "Asia/Kathmandu",
                              "Australia/Lord_Howe", "right/Europe/Berlin", "UTC"};

TEST(LocalTimeTest, EqualsLocaltimeEverywhere) {
  for (const char* zone : kZones) {
    SCOPED_TRACE(zone);
    ZoneScope scope(zone);
    std::mt19937_64 random(42);
    int failures = 0;
    // Random times from 1901 to 2100, each followed by a few close neighbours (cache hits).
    for (int i = 0; i < 20000 && failures < 5; ++i) {
      int64_t t = int64_t(random() % 6311390400ULL) - 2177452800LL;
      for (int64_t step : {0, 1, 59, 1800, 3599, -1, -3600}) {
        if (!SameAsLocaltime(t + step)) {
          ADD_FAILURE() << SameAsLocaltime(t + step).message();
          ++failures;
        }
      }
    }
    // Every minute across the daylight-saving changes of 2024 (spring and autumn, both
    // hemispheres) and walking backwards through them.
    for (int64_t start : {1711000000LL, 1729800000LL, 1712000000LL, 1727500000LL}) {
      for (int64_t t = start; t < start + 10 * 86400 && failures < 5; t += 61) {
        if (!SameAsLocaltime(t)) {
          ADD_FAILURE() << SameAsLocaltime(t).message();
          ++failures;
        }
      }
      for (int64_t t = start + 10 * 86400; t > start && failures < 5; t -= 97) {
        if (!SameAsLocaltime(t)) {
          ADD_FAILURE() << SameAsLocaltime(t).message();
          ++failures;
        }
      }
    }
  }
}

TEST(LocalTimeTest, FollowsAZoneChange) {
  const int64_t summerNoonUtc = 1719835200;  // 2024-07-01 12:00 UTC
  {
    ZoneScope scope("UTC");
    EXPECT_EQ(ToLocalTime(summerNoonUtc).hour, 12);
  }
  {
    ZoneScope scope("Europe/Berlin");
    EXPECT_EQ(ToLocalTime(summerNoonUtc).hour, 14);
  }
  {
    ZoneScope scope("America/St_Johns");
    EXPECT_EQ(ToLocalTime(summerNoonUtc).hour, 9);
    EXPECT_EQ(ToLocalTime(summerNoonUtc).minute, 30);
  }
}

TEST(LocalTimeTest, FromLocalTimeIsTheInverse) {
  ZoneScope scope("Europe/Berlin");
  const LocalTime t{2024, 7, 1, 14, 0, 5};
  EXPECT_EQ(FromLocalTime(t), 1719835205);
  const LocalTime winter{2024, 1, 15, 8, 30, 0};
  const LocalTime back = ToLocalTime(FromLocalTime(winter));
  EXPECT_EQ(back.year, 2024);
  EXPECT_EQ(back.month, 1);
  EXPECT_EQ(back.day, 15);
  EXPECT_EQ(back.hour, 8);
  EXPECT_EQ(back.minute, 30);
  // 02:30 on the spring-forward day does not exist; mktime moves it forward by the gap.
  EXPECT_EQ(ToLocalTime(FromLocalTime(LocalTime{2024, 3, 31, 2, 30, 0})).hour, 3);
}

int64_t Mktime(const LocalTime& t) {
  tm parts{};
  parts.tm_year = t.year - 1900;
  parts.tm_mon = t.month - 1;
  parts.tm_mday = t.day;
  parts.tm_hour = t.hour;
  parts.tm_min = t.minute;
  parts.tm_sec = t.second;
  parts.tm_isdst = -1;
  return int64_t(mktime(&parts));
}

// The fast path must give exactly what mktime gives, next to the changes of offset included.
TEST(LocalTimeTest, FromLocalTimeAgreesWithMktime) {
  struct Case {
    const char* zone;
    LocalTime time;
  };
  const Case cases[] = {
      {"Europe/Berlin", {2024, 7, 1, 14, 0, 5}},
      {"Europe/Berlin", {2024, 3, 31, 2, 30, 0}},
      {"Europe/Berlin", {2024, 3, 30, 23, 0, 0}},
      {"Europe/Berlin", {2024, 10, 27, 2, 30, 0}},
      {"Europe/Berlin", {2024, 10, 28, 1, 0, 0}},
      {"America/St_Johns", {2023, 11, 5, 1, 30, 0}},
      {"Australia/Lord_Howe", {2024, 4, 7, 1, 45, 0}},
      {"UTC", {1999, 12, 31, 23, 59, 59}},
      {"Asia/Kolkata", {1980, 1, 1, 0, 0, 0}},
      {"Europe/Berlin", {2024, 2, 30, 12, 0, 0}},
      {"Europe/Berlin", {1601, 1, 1, 0, 0, 0}},
      {"America/New_York", {2107, 12, 31, 23, 59, 58}},
  };
  for (const Case& c : cases) {
    ZoneScope scope(c.zone);
    EXPECT_EQ(FromLocalTime(c.time), Mktime(c.time))
        << c.zone << " " << c.time.year << "-" << int(c.time.month) << "-" << int(c.time.day) << " "
        << int(c.time.hour) << ":" << int(c.time.minute);
  }
  // Every hour of a year with two changes, in a zone that has them.
  ZoneScope scope("Europe/Berlin");
  for (int64_t hour = 0; hour < 366 * 24; ++hour) {
    const LocalTime t = ToLocalTime(1704067200 + hour * 3600 + 1234);
    ASSERT_EQ(FromLocalTime(t), Mktime(t)) << hour;
  }
}

TEST(LocalTimeTest, CurrentLocalTimeIsNow) {
  const LocalTime now = CurrentLocalTime();
  const time_t t = time(nullptr);
  tm expected{};
  localtime_r(&t, &expected);
  EXPECT_EQ(now.year, expected.tm_year + 1900);
  EXPECT_EQ(now.month, expected.tm_mon + 1);
  EXPECT_EQ(now.day, expected.tm_mday);
}

}  // namespace
}  // namespace px
