// The journal of a Send that has not finished yet, "px_send.jnl" in the program folder. It lets
// the next Send of this computer put right what an interrupted Send left (killed, window closed,
// the exit question answered Yes, stopped by the user, the set full), with no action of the user:
//
// - The compare's baseline. The Send's scan becomes the newest database set before anything is
//   copied, so a Send that did not finish would make its changes look already sent. Before the
//   scan, the list the compare is about to use is kept under a second name ("PX_SENDBASE." + X,
//   a hard link); the next Send puts it back as the newest list when that scan had rotated the
//   sets, so its compare finds the unfinished Send's changes again.
// - The disks. Before the counts on disk 1 change, the journal holds the counts as read and as
//   written; before a disk takes records, the disk and the size of its control file. When the set
//   is as the Send left it (the counts on disk 1 are still the ones it wrote), everything the
//   Send wrote is taken back: every control file cut to its size before the Send, the Send's data
//   files and px_reserve removed, the counts written back as they were. The set is then exactly
//   as before the Send, and the next Send sends the changes once. When another computer has used
//   the set since, its records stay (a cut-off last line is removed) and the changes are sent
//   again: a file may then arrive twice on a computer that received in between, but nothing is
//   lost.
//
// Text, CR LF:
//   "Paxtrel Send journal 1"
//   "base " X " " inode " " kept    per Source Drive: the inode of "FILELIST." + X before the
//                                   scan (0: none), kept 1 when "PX_SENDBASE." + X was made
//   "counts " before " " after      the counts file as read and as written, in hexadecimal
//   "disk " n " " size              a disk the Send wrote records on, its control file's size
//                                   before (one line per disk, in the order written)
// Each change rewrites the whole file atomically.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "disks/layout.h"

namespace px {

struct SendSetup;

constexpr std::string_view kSendJournalFile = "px_send.jnl";

struct SendJournal {
  struct Base {
    char drive = 'C';
    uint64_t inode = 0;
    bool kept = false;
  };
  struct Disk {
    int disk = 0;
    int64_t controlSize = 0;
  };
  std::vector<Base> bases;
  bool countsWritten = false;  // the counts lines are present
  DiskSetCounts before;
  DiskSetCounts after;
  std::vector<Disk> disks;
};

// True when a journal is there (a damaged one reads as an empty journal).
bool ReadSendJournal(const SendSetup& setup, SendJournal* journal);
// Written atomically; a failure is offered for Retry (Cancel exits: no disk may be written
// without it).
void WriteSendJournal(const SendSetup& setup, const SendJournal& journal);

// Starts the journal of a Send that compares with database set `set`: keeps each Source
// Drive's baseline list and writes the journal (any earlier journal is replaced).
void BeginSendJournal(const SendSetup& setup, SendJournal* journal, int set);

// The Send finished: removes the journal, then the kept lists.
void EndSendJournal(const SendSetup& setup, const SendJournal& journal);

// Puts back the baselines of an unfinished Send (see above). Run before the scan.
void RestoreSendBaselines(const SendSetup& setup, const SendJournal& journal);

// Takes back from the set what the journal's Send wrote, asking for its disks (see above).
// Afterwards the journal names no disk and no counts.
void RepairSendDisks(const SendSetup& setup, SendJournal* journal);

}  // namespace px
