// What a Send would write, told before anything is written: `paxtrel send --dry-run` and the
// review list's status line.
#pragma once
#include <cstdint>
#include <string>

namespace px {

class FileSystem;
struct SendRun;
struct ActionItemTable;

struct SendEstimate {
  int64_t files = 0;      // created and updated items marked to be sent
  int64_t bytes = 0;      // their sizes
  int64_t deletions = 0;  // file and folder deletions marked to be sent
  int64_t diskFree = -1;  // free bytes of the disk in the Transfer Drive, -1 when unknown
};

// Counts the items of the list that are marked to be sent, and measures the disk in the drive.
SendEstimate CountSendEstimate(FileSystem& files, char transferDrive, const ActionItemTable& table);

// Scans and compares as a Send would, and counts the result, without writing anything of this
// computer's: the scan and its database sets, the compare's list and the lists it reads are
// copies in a scratch folder inside the program folder ("PX_DRYRUN"), removed afterwards; no
// journal is begun, no run lock is taken, the Work Group names are not synced, no disk is
// touched.
SendEstimate EstimateSend(const SendRun& run);

// "12 files, 45,395,000 bytes (43.3 MB), and 2 deletions: about 2 disks of 30,000,000 bytes free
// (the disk in the drive now)."
std::string SendEstimateText(const SendEstimate& estimate);

// The same in a few words, for the status line beside the review's prompt:
// "(12 files, 43.3 MB: about 2 disks)".
std::string SendEstimateShortText(const SendEstimate& estimate);

}  // namespace px
