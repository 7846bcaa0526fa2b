// Send Files: the compare, the review of the Action Items list and the copying onto the
// Transfer Disks. The command has two halves around the review: SendFiles returns when the list
// waits for the user, and ContinueSend takes over when the user goes on.
#pragma once

namespace px {

struct Context;

enum class SendStage {
  NothingToSend,   // "There are no files to transfer."; the Send is finished
  AwaitingReview,  // the list is loaded in ctx.actionItems; call ContinueSend (or DropSend)
  Finished,        // the copying reached its end
  Stopped,         // the copying stopped early (the disk set is full)
};

// Syncs the Work Group names (not forced), runs the compare with ctx.currentDatabaseSet and
// loads the list. Without `sendReviewList` it goes straight on with ContinueSend.
SendStage SendFiles(Context& ctx);

// Writes the reviewed list back and copies it onto the disks, then finishes the Send.
SendStage ContinueSend(Context& ctx);

// Ends a Send whose list the user chose not to send: releases the table, touches no disk and
// keeps the received-changes list (those changes are still to be kept from being sent back).
void DropSend(Context& ctx);

}  // namespace px
