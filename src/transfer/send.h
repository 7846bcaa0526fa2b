// Send Files: the compare, the review of the Action Items list and the copying onto the
// Transfer Disks. The command has two halves around the review: SendFiles returns when the list
// waits for the user, and ContinueSend takes over when the user goes on.
//
// A Send that does not reach its end (killed, the window closed, stopped by the user, the set
// full) is taken back from the disks and its changes are sent by the next Send of this computer
// (transfer/send_journal.h); the next Send says so in one line.
#pragma once

#include <cstdint>
#include <string>

#include "core/run_outcome.h"
#include "scan/drive_scan.h"

namespace px {

struct Context;

enum class SendStage {
  NothingToSend,   // "There are no files to transfer."; the Send is finished
  AwaitingReview,  // the list is loaded in ctx.actionItems; call ContinueSend (or DropSend)
  Finished,        // the copying reached its end
  FilesLeftOut,    // the copying reached its end, but the user gave files up
  Stopped,         // the user stopped the Send: nothing of it was sent; the next Send sends it
  SetFull,         // the set has no disk left: nothing of it was sent; the next Send sends it
  Refused,         // nothing could be done: no Computer ID, or another run holds the lock
};

constexpr const char* kUnfinishedSendNotice =
    "The last Send did not finish; its changes are sent now.";

// The scan's view of this computer: its files, settings, program folder and chosen database set.
ScanSetup ScanSetupOf(Context& ctx);

// The changes a Send would send, listed in "PX_COPYLIST.dat" of `folder`: scans the Source
// Drives into `folder`, then compares them with `databaseSet`. Returns the lines listed (0 when
// the user stopped the scan).
int32_t ListChanges(Context& ctx, std::string folder, int databaseSet);

// Syncs the Work Group names (not forced), repairs what an unfinished Send left, lists the
// changes against ctx.currentDatabaseSet and loads the list. Without `sendReviewList` it goes
// straight on with ContinueSend. Stops (before the copying) when the user asks to (StopRequested).
SendStage SendFiles(Context& ctx);

// Writes the reviewed list back and copies it onto the disks, then finishes the Send.
SendStage ContinueSend(Context& ctx);

// Ends a Send whose list the user chose not to send: releases the table and touches no disk.
// The received-changes list is kept, and the next Send sends these changes.
void DropSend(Context& ctx);

// How a Send ended, for an exit status.
RunOutcome SendOutcome(SendStage stage);

}  // namespace px
