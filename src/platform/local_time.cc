#include "platform/local_time.h"

#include <time.h>

#include <climits>

namespace px {
namespace {

// Days since 1970-01-01 to a civil date (proleptic Gregorian).
void CivilFromDays(int64_t days, int* year, int* month, int* day) {
  days += 719468;
  const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const int64_t dayOfEra = days - era * 146097;
  const int64_t yearOfEra =
      (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  const int64_t monthPart = (5 * dayOfYear + 2) / 153;
  *day = int(dayOfYear - (153 * monthPart + 2) / 5 + 1);
  *month = int(monthPart < 10 ? monthPart + 3 : monthPart - 9);
  *year = int(yearOfEra + era * 400 + (*month <= 2 ? 1 : 0));
}

// A civil date (proleptic Gregorian) to days since 1970-01-01: the inverse of CivilFromDays.
int64_t DaysFromCivil(int year, int month, int day) {
  const int64_t y = year - (month <= 2 ? 1 : 0);
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yearOfEra = y - era * 400;
  const int64_t dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
  const int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  return era * 146097 + dayOfEra - 719468;
}

LocalTime FromBrokenDown(const tm& parts) {
  LocalTime t;
  t.year = int16_t(parts.tm_year + 1900);
  t.month = int8_t(parts.tm_mon + 1);
  t.day = int8_t(parts.tm_mday);
  t.hour = int8_t(parts.tm_hour);
  t.minute = int8_t(parts.tm_min);
  t.second = int8_t(parts.tm_sec);
  return t;
}

LocalTime FromOffset(int64_t unixSeconds, int64_t offset) {
  const int64_t local = unixSeconds + offset;
  int64_t days = local / 86400;
  int64_t secondOfDay = local % 86400;
  if (secondOfDay < 0) {
    secondOfDay += 86400;
    days -= 1;
  }
  int year, month, day;
  CivilFromDays(days, &year, &month, &day);
  LocalTime t;
  t.year = int16_t(year);
  t.month = int8_t(month);
  t.day = int8_t(day);
  t.hour = int8_t(secondOfDay / 3600);
  t.minute = int8_t(secondOfDay / 60 % 60);
  t.second = int8_t(secondOfDay % 60);
  return t;
}

bool Same(const LocalTime& a, const LocalTime& b) {
  return a.year == b.year && a.month == b.month && a.day == b.day && a.hour == b.hour &&
         a.minute == b.minute && a.second == b.second;
}

// UTC offsets of recently seen hour-aligned intervals. The drive scan converts the times of
// files that mostly share a few hours; for those the arithmetic below replaces localtime_r. An
// hour is trusted only after checking both of its ends: the offset is the same and the
// arithmetic agrees with localtime_r there (which rules out a change of offset inside the hour,
// as zones with half-hour offsets have, and zones with leap seconds). That check costs two
// localtime_r calls, so it is made only when an hour is seen for the second time: times that
// never repeat an hour cost one localtime_r, as without the cache.
struct HourSlot {
  int64_t hour = INT64_MIN;
  int32_t offset = 0;
  enum : uint8_t { Seen, Trusted, Untrusted } state = Seen;
};

constexpr size_t kSlots = 256;

struct OffsetCache {
  HourSlot slots[kSlots];
  const char* zoneName0 = nullptr;  // tzset replaces these when the zone changes
  const char* zoneName1 = nullptr;
};

thread_local OffsetCache cache;

bool LocalParts(int64_t unixSeconds, tm* parts) {
  const time_t t = time_t(unixSeconds);
  return localtime_r(&t, parts) != nullptr;
}

bool TrustHour(int64_t start, int32_t* offset) {
  tm first{}, last{};
  if (!LocalParts(start, &first) || !LocalParts(start + 3599, &last) ||
      first.tm_gmtoff != last.tm_gmtoff)
    return false;
  *offset = int32_t(first.tm_gmtoff);
  return Same(FromBrokenDown(first), FromOffset(start, first.tm_gmtoff)) &&
         Same(FromBrokenDown(last), FromOffset(start + 3599, last.tm_gmtoff));
}

}  // namespace

void ResetLocalTimeCache() {
  for (HourSlot& slot : cache.slots) slot = HourSlot{};
}

LocalTime ToLocalTime(int64_t unixSeconds) {
  if (cache.zoneName0 != tzname[0] || cache.zoneName1 != tzname[1]) {
    ResetLocalTimeCache();
    cache.zoneName0 = tzname[0];
    cache.zoneName1 = tzname[1];
  }
  int64_t hour = unixSeconds / 3600;
  if (unixSeconds % 3600 < 0) hour -= 1;
  HourSlot& slot = cache.slots[size_t(hour) % kSlots];
  if (slot.hour == hour) {
    if (slot.state == HourSlot::Seen) {
      int32_t offset = 0;
      slot.state = TrustHour(hour * 3600, &offset) ? HourSlot::Trusted : HourSlot::Untrusted;
      slot.offset = offset;
    }
    if (slot.state == HourSlot::Trusted) return FromOffset(unixSeconds, slot.offset);
  } else {
    slot = HourSlot{};
    slot.hour = hour;
  }
  tm parts{};
  if (!LocalParts(unixSeconds, &parts)) return LocalTime{};
  return FromBrokenDown(parts);
}

int64_t FromLocalTime(const LocalTime& t) {
  // mktime reads the zone file's status on every call, once per received file. Away from a
  // change of the zone's offset (none within a day either side) the answer is the local fields
  // less that offset, which localtime_r confirms; near a change, and for fields out of range,
  // mktime decides as before.
  const int64_t asUtc =
      DaysFromCivil(t.year, t.month, t.day) * 86400 + t.hour * 3600 + t.minute * 60 + t.second;
  tm at{}, before{}, after{};
  if (LocalParts(asUtc, &at)) {
    const int64_t guess = asUtc - at.tm_gmtoff;
    if (LocalParts(guess, &at) && LocalParts(guess - 86400, &before) &&
        LocalParts(guess + 86400, &after) && before.tm_gmtoff == at.tm_gmtoff &&
        after.tm_gmtoff == at.tm_gmtoff && Same(FromBrokenDown(at), t)) {
      return guess;
    }
  }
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

LocalTime CurrentLocalTime() { return ToLocalTime(int64_t(time(nullptr))); }

}  // namespace px
