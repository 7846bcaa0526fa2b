/*
 * Writes LocalTime values as text in fixed-column formats. The list form is written byte by byte
 * into caller memory through PutTwo. The longer forms append through AppendRightAligned and
 * AppendZeroPadded, so a value too wide for its field shows as asterisks when blank-padded, or in
 * full when zero-padded.
 */
#include "core/time_text.h"

#include "core/text.h"

namespace px {
namespace {

// Two columns of a value 0-99: zero-padded, or blank-padded when `blank` is set.
void PutTwo(char* at, int value, bool blank) {
  // For example, a year of 2003 reaches here as 3 and gives "03". With blank set, 9 gives " 9" and
  // 0 gives " 0".
  value = value < 0 ? 0 : value % 100;
  at[0] = (blank && value < 10) ? ' ' : char('0' + value / 10);
  at[1] = char('0' + value % 10);
}

// "m-dd-" or "m/dd/" and the year in four digits, then the time: the long forms.
void AppendLongForm(std::string& out, const LocalTime& t, char dateSeparator, bool blankHour) {
  AppendRightAligned(out, t.month, 2);
  out += dateSeparator;
  AppendZeroPadded(out, t.day, 2);
  out += dateSeparator;
  AppendZeroPadded(out, t.year, 4);
  out += ' ';
  if (blankHour) {
    AppendRightAligned(out, t.hour, 2);
  } else {
    AppendZeroPadded(out, t.hour, 2);
  }
  out += ':';
  AppendZeroPadded(out, t.minute, 2);
  out += ':';
  AppendZeroPadded(out, t.second, 2);
}

}  // namespace

// Of the 17 bytes, the month is at 0, day at 3, year at 6, hour at 9, minute at 12 and second at
// 15, with separators at 2, 5, 8, 11 and 14.
void PutListTime(char* at, const LocalTime& t) {
  PutTwo(at, t.month, true);
  at[2] = '-';
  PutTwo(at + 3, t.day, false);
  at[5] = '-';
  PutTwo(at + 6, t.year % 100, false);
  at[8] = ' ';
  PutTwo(at + 9, t.hour, true);
  at[11] = ':';
  PutTwo(at + 12, t.minute, false);
  at[14] = ':';
  PutTwo(at + 15, t.second, false);
}

void AppendListTime(std::string& out, const LocalTime& t) {
  char text[kListTimeLength];
  PutListTime(text, t);
  out.append(text, kListTimeLength);
}

// The message form blank-pads the hour, while the database stamp below zero-pads it and uses
// slashes.
void AppendMessageTime(std::string& out, const LocalTime& t) { AppendLongForm(out, t, '-', true); }

void AppendDatabaseStamp(std::string& out, const LocalTime& t) {
  AppendLongForm(out, t, '/', false);
}

void AppendSecondFirstStamp(std::string& out, const LocalTime& t) {
  // For example, 9:05:02 on 7 March 2003 gives "02050907032003".
  for (int part : {t.second, t.minute, t.hour, t.day, t.month}) AppendZeroPadded(out, part, 2);
  AppendZeroPadded(out, t.year, 4);
}

void AppendYearFirstStamp(std::string& out, const LocalTime& t) {
  AppendZeroPadded(out, t.year, 4);
  for (int part : {t.month, t.day, t.hour, t.minute, t.second}) AppendZeroPadded(out, part, 2);
}

}  // namespace px
