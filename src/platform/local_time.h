// Local time to the second, the only kind of time the system stores or compares.
#pragma once
#include <cstdint>

namespace px {

struct LocalTime {
  int16_t year = 0;  // four digits
  int8_t month = 0;  // 1-12
  int8_t day = 0;    // 1-31
  int8_t hour = 0;   // 0-23
  int8_t minute = 0;
  int8_t second = 0;
};

LocalTime ToLocalTime(int64_t unixSeconds);  // localtime_r, cached per hour of the local zone
int64_t FromLocalTime(const LocalTime& t);   // as mktime, with the zone's own daylight rule
LocalTime CurrentLocalTime();

// ToLocalTime notices a zone change made with setenv("TZ") and tzset() by itself in most cases
// (glibc replaces the zone names); a program that switches between zones with the same names
// calls this after tzset().
void ResetLocalTimeCache();

}  // namespace px
