// Every message box of the system and the recovery dialog for failed file and memory operations.
//
// Convention for every file or memory operation: perform it and obtain its IoStatus; if it is not
// 0 (nor the end of file a reader expects), call ReportIoError with the kind, the status, the full
// path and the caller's CancelMeaning; on 1 repeat the operation from the start, on 0 take the
// caller's Cancel path.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

#include "platform/desktop.h"
#include "platform/io_status.h"

namespace px {

struct UserInterface;

// What Cancel means in ReportIoError; the sentence it appends to the message.
constexpr int kCancelNone = 0;
constexpr int kCancelSkipFile = -1;   // "Click Cancel to skip this file."
constexpr int kCancelExit = -2;       // "Clicking Cancel will exit Paxtrel." (asks first)
constexpr int kCancelOtherDisk = -3;  // "Click Cancel to try another Transfer Disk."
constexpr int kCancelSkipDisk = -4;   // "Click Cancel to skip this Transfer Disk."

// Ending the program from deep inside an operation (Cancel meaning exit, confirmed): thrown by
// EndProgram, caught by each program's main, which releases everything and exits with `code`.
struct ProgramExit {
  int code = 0;
};
[[noreturn]] void EndProgram(int code);

// Shows a box and answers OK 1, Cancel 0, Abort -1, Retry 1, Ignore 0, Yes 1, No -1,
// Yes to All 2, No to All -2. `title` blank gives "Paxtrel", else "Paxtrel: " + title. `icon`:
// "X"/"x" stop, "!" exclamation, "?" question, "i"/"I" information. `buttons`: the first three
// characters, upper-cased: "O", "OC", "RC", "YN", "YNC", "ARI", or "YNA" for the four-button
// question. `defaultButton` 2 or 3 makes that button the default.
int ShowMessage(UserInterface& ui, Owner owner, std::string_view title, std::string_view text,
                std::string_view icon, std::string_view buttons, int defaultButton);

// kind 'R' reading, 'W' writing, 'A' allocating memory (the file name is then ignored).
// Returns 1 for Retry, 0 for Cancel. With kCancelExit, Cancel asks whether to exit; Yes ends the
// program (EndProgram(0)), No shows the same error box again.
int ReportIoError(UserInterface& ui, char kind, IoStatus status, std::string_view fileName,
                  int cancelMeaning);

// The convention above as one call: runs `operation` (a callable returning IoStatus) until it
// succeeds or the user chooses Cancel. Returns kIoOk, or the status of the last failure after
// Cancel. With kCancelExit a confirmed Cancel ends the program and never returns.
template <typename Operation>
IoStatus RetryIo(UserInterface& ui, char kind, std::string_view fileName, int cancelMeaning,
                 Operation&& operation) {
  for (;;) {
    IoStatus status = operation();
    if (status == kIoOk) return kIoOk;
    if (ReportIoError(ui, kind, status, fileName, cancelMeaning) == 0) return status;
  }
}

// The message ReportIoError shows (built in a 2048-byte buffer, cut in the documented order).
std::string IoErrorMessage(char kind, IoStatus status, std::string_view fileName,
                           int cancelMeaning);

// Writes "Error" + status in 4 columns + ". " and the status's text into buffer[0..length),
// blank-filling the rest; an unknown status writes the 11-character prefix only.
void IoErrorText(IoStatus status, char* buffer, size_t length);

// Why an operation failed, for messages of their own that name a failed operation ("Error
// creating folder: ..."): "Error" + status + ". " + the status's text, as ReportIoError shows it;
// a status without a text of its own says so.
std::string IoStatusReason(IoStatus status);

// The message FatalFileError shows.
std::string FatalFileErrorMessage(char kind, IoStatus status, std::string_view fileName);

// For the list files whose errors are not offered for Retry: tells the user and ends the program.
[[noreturn]] void FatalFileError(UserInterface& ui, char kind, IoStatus status,
                                 std::string_view fileName);

}  // namespace px
