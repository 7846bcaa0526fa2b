// Every way the system writes a local time as text, one function a format. The files that carry
// these formats are read by other computers and older copies of the program: the columns are
// fixed.
#pragma once
#include <string>

#include "platform/local_time.h"

namespace px {

// "mm-dd-yy hh:mm:ss", month and hour blank-padded, the year modulo 100: the 17 time columns of
// a file line and an item line (" 3-07-03  9:05:02"). Written into a fixed place, since a scan
// writes one for every file; a value outside 0-99 is written modulo 100 (negative ones as 0).
constexpr size_t kListTimeLength = 17;
void PutListTime(char* at, const LocalTime& t);  // writes exactly kListTimeLength bytes
void AppendListTime(std::string& out, const LocalTime& t);

// "m-dd-yyyy hh:mm:ss" with month and hour blank-padded: the time shown in a question.
void AppendMessageTime(std::string& out, const LocalTime& t);

// "mm/dd/yyyy hh:mm:ss", the month blank-padded, the hour on the 24-hour clock zero-padded: a
// database set's stamp (19 columns).
void AppendDatabaseStamp(std::string& out, const LocalTime& t);

// "SSMMHHDDMMYYYY": second, minute, hour, day, month, year, zero-padded (14 digits), as the
// received-changes list keys its entries.
void AppendSecondFirstStamp(std::string& out, const LocalTime& t);

// "YYYYMMDDHHMMSS", zero-padded (14 digits): the stamp of a check file's entry.
void AppendYearFirstStamp(std::string& out, const LocalTime& t);

}  // namespace px
