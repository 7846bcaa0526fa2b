// Loading the Action Items list ("PX_COPYLIST.dat", format in scan/compare.h) into
// the Send's table for the review, and writing the reviewed list back for the copying.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "scan/database_sets.h"
#include "transfer/action_item_table.h"

namespace px {

class FileSystem;

struct SendSetup;
struct UserInterface;

// Fills `table` from the file, one row per line (a table still held from an earlier
// Send is released first). A failure to open or read is offered for Retry, Cancel meaning exit.
void LoadActionItems(FileSystem& files, UserInterface& ui, ActionItemTable& table,
                     const std::string& path);

struct ReviewedList {
  int32_t filesToCopy = 0;   // created and updated items kept
  int32_t linesWritten = 0;  // folder lines and kept items
  // File items left out for this time only: no rule of the send list keeps them out, and they
  // are not deletions that the settings forbid.
  std::vector<HeldBackItem> heldBack;
};

// Writes the table back, keeping every folder line and the items whose send mark is "+"
// (column 1 carries "s" for rows left selected), then releases the table. A write failure is
// offered for Retry (the file is written again from the start), Cancel meaning exit.
ReviewedList SaveReviewedList(const SendSetup& setup, ActionItemTable& table,
                              const std::string& path);

// What SaveReviewedList writes when nothing was changed, read from the file line by line instead
// of from the table, for a Send that is not reviewed: the table of a big first Send would hold
// a hundred bytes a file. *bytesToCopy: the sizes of the files to copy, added up.
ReviewedList SaveUnreviewedList(const SendSetup& setup, const std::string& path,
                                int64_t* bytesToCopy);

void ReleaseActionItems(ActionItemTable& table);

// Starts the copy counter with the totals of the review list: its created and updated items
// marked to send.
void BeginSendProgress(UserInterface& ui, const ActionItemTable& table);

}  // namespace px
