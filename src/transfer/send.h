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
#include "disks/work_group_record.h"
#include "lists/exclusion_table.h"
#include "lists/received_changes_table.h"
#include "scan/drive_scan.h"
#include "transfer/action_item_table.h"
#include "transfer/send_setup.h"

namespace px {

// What a Send works with, owned by the program and lent for the run: the computer's files,
// settings and locks, the scan of its Source Drives (whose database set is the one compared
// with), its Work Group, and the tables the run fills.
struct SendRun {
  SendSetup setup;
  ScanSetup scan;
  WorkGroupTable& workGroup;
  Settings& settings;  // setup.settings, which the Work Group sync gives this computer's name
  ActionItemTable& actionItems;  // the list under review, between SendFiles and ContinueSend
  ExclusionList& exclusions;     // the send list, while the compare runs
  ReceivedChanges& receivedChanges;
};

enum class SendStage {
  NothingToSend,   // "There are no files to transfer."; the Send is finished
  AwaitingReview,  // the list is loaded in the run's actionItems; call ContinueSend (or DropSend)
  Finished,        // the copying reached its end
  FilesLeftOut,    // the copying reached its end, but the user gave files up
  Stopped,         // the user stopped the Send: nothing of it was sent; the next Send sends it
  SetFull,         // the set has no disk left: nothing of it was sent; the next Send sends it
  Refused,         // nothing could be done: no Computer ID, or another run holds the lock
};

constexpr const char* kUnfinishedSendNotice =
    "The last Send did not finish; its changes are sent now.";

// The changes a Send would send, listed in "PX_COPYLIST.dat" of `folder`: scans the Source
// Drives into `folder`, then compares them with `databaseSet`. Returns the lines listed (0 when
// the user stopped the scan).
int32_t ListChanges(const SendRun& run, std::string folder, int databaseSet);

// Syncs the Work Group names (not forced), repairs what an unfinished Send left, lists the
// changes against the scan's database set and loads the list. Without `sendReviewList` it goes
// straight on with ContinueSend. Stops (before the copying) when the user asks to (StopRequested).
SendStage SendFiles(const SendRun& run);

// Writes the reviewed list back and copies it onto the disks, then finishes the Send.
SendStage ContinueSend(const SendRun& run);

// Ends a Send whose list the user chose not to send: releases the table and touches no disk.
// The received-changes list is kept, and the next Send sends these changes.
void DropSend(const SendRun& run);

// How a Send ended, for an exit status.
RunOutcome SendOutcome(SendStage stage);

}  // namespace px
