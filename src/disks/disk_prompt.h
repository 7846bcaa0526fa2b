// Transfer Disk identity and the disk prompts. Every disk of a set carries the marker
// "px_diskID.nnnn" in the root of the Transfer Drive (layout.h); this is the one place that asks
// the user for a disk by number, waits for one to appear, recognises it by its marker, takes a
// blank disk as a new disk n when writing, and rejects a wrong one.
//
// The Transfer Drive is the letter `transferDrive` of the settings. The disk asked for is locked
// for the run (disks/run_lock.h) once it is in the drive. A drive "holds a readable
// disk" when its free bytes can be read (statvfs on its root): an empty removable drive, or a
// letter bound to "removable" with no medium mounted, is simply not ready.
#pragma once

namespace px {

class FileSystem;
struct RunLocks;
struct UserInterface;

// Asks for disk `disk` until it is in the drive, then rewrites its marker and returns true.
// `reading` is true for Receive (a disk without a marker is then a wrong disk, "# 0", and the
// prompt has no blank-disk paragraph). Cancel at the prompt returns false unless `cancelExits`;
// then it asks "Are you sure you want to exit Paxtrel?" and Yes ends the program (EndProgram),
// No shows the same prompt again. A search for a disk checks the drive ten times, 500 ms apart,
// through Desktop::Sleep (so tests do not wait), with "Searching for disk..." on the status
// line.
bool AskForTransferDisk(FileSystem& files, UserInterface& ui, RunLocks& locks, char transferDrive,
                        int disk, bool reading, bool cancelExits);

// Creates or replaces the marker of `disk` on the Transfer Drive: one line, "Paxtrel Transfer
// Disk number 0001". A failure is offered for Retry; Cancel asks whether to exit.
void WriteDiskMarker(FileSystem& files, UserInterface& ui, char transferDrive, int disk);

// The number of the first marker in the root of `drive` (first in byte order of the names
// matching "px_diskID.*" without regard to case): the four characters after the first dot as a
// decimal number, 0 when they are not one. -1 when there is no marker.
int FindDiskMarker(FileSystem& files, char drive);

}  // namespace px
