#include "transfer/copy_to_disks.h"

#include <memory>
#include <string>

#include "core/messages.h"
#include "core/status.h"
#include "core/text.h"
#include "core/text_io.h"
#include "disks/check_file.h"
#include "disks/disk_files.h"
#include "disks/disk_prompt.h"
#include "disks/layout.h"
#include "disks/work_group_record.h"
#include "platform/environment.h"
#include "scan/compare.h"
#include "scan/list_format.h"
#include "transfer/send_journal.h"
#include "transfer/send_setup.h"
#include "transfer/source_read_ahead.h"

namespace px {

namespace {

// Large files are copied in blocks from this size on, while the disk keeps this much free beside
// the block (for the records still to come); the rest goes in chunks of kChunkBytes. A block the
// kernel cannot copy is read and written in parts small enough to stay in the processor's cache
// from the read through the checksum to the write.
constexpr int64_t kCopyBlockFrom = 65536;
constexpr int64_t kCopyBlockBytes = 4 << 20;  // a multiple of kChunkBytes
constexpr int64_t kCopyPartBytes = 256 << 10;
constexpr int64_t kRoomKeptFree = 1 << 20;
static_assert(kCopyBlockBytes % kCopyPartBytes == 0 && kCopyPartBytes % kChunkBytes == 0 &&
              kCopyBlockFrom % kChunkBytes == 0);

// A name that can be joined to a host folder as it stands: one component, not "." or "..".
bool IsPlainName(std::string_view name) {
  return !name.empty() && name != "." && name != ".." &&
         name.find_first_of("/\\") == std::string_view::npos;
}

// What a step of the copying leads to.
enum class Next {
  Go,       // carry on
  Restart,  // start the file again (its current piece only, when earlier pieces are written)
  GiveUp,   // the user gave the file up: a placeholder record stands for it
  Stop,     // no disk is left in the set
};

struct CopyRun {
  CopyRun(const SendSetup& s, SendJournal* j) : setup(s), journal(j), chunk(new char[kChunkBytes]) {
    control.SetFlushBytes(kSendControlFlushBytes);
  }
  const SendSetup& setup;
  SendJournal* journal;
  const WorkGroupTable* workGroup = nullptr;
  char drive = 'A';
  std::string recipients;
  int currentDisk = 1;
  int32_t dataNumber = 0;
  ControlFileWriter control;
  std::string record;

  // The line being written and the file being copied.
  std::string sourceFolder;
  std::string itemLine;
  std::string sourcePath;
  // The folder of the last folder line, its files opened by their names alone: a path walked
  // again from the root for every file costs a lookup per component, and each costs more the
  // more entries the kernel caches.
  HeldFolder sourceFolderHeld;
  Folder* sourceIn = nullptr;  // the held folder `sourceName` is opened in, or null
  std::string sourceName;      // the file's name there, or its host path; empty: use sourcePath
  std::string dataPath;
  std::unique_ptr<File> source;
  std::unique_ptr<File> data;
  std::unique_ptr<char[]> chunk;
  std::unique_ptr<char[]> part;  // for blocks the kernel cannot copy; made when first needed
  int64_t fileSize = 0;          // as written into the record
  int64_t fileTime = 0;          // the last-write time of the version being copied
  int64_t pieceStart = 0;        // bytes of the file on earlier disks
  int64_t pieceBytes = 0;        // bytes of the file in the data file on this disk
  int64_t pending = 0;           // bytes in `chunk` read but not yet written
  bool split = false;            // piece records of the file are written on earlier disks
  bool reserveGone = false;      // px_reserve of this disk was given up for records
  bool diskFull = false;         // records filled this disk: the next line goes to the next one
  int32_t givenUp = 0;           // files the user gave up (placeholder records)

  // The check file of the disk (disks/check_file.h): the checksum of every copied file is taken
  // from the bytes as they are written, so the source is read once.
  bool checking = true;
  // Made on the disk with its first entry, after the files of the disk it describes: a disk
  // with room for no further file keeps that room for them. Dropped on a failure.
  std::unique_ptr<ControlFileWriter> checks;
  bool checksFailed = false;  // on this disk
  DataHasher hasher;
  int64_t hashedBytes = 0;  // the checksum covers the file's first hashedBytes bytes
  FileCheck check;          // time and bits of the version being copied
  std::string checkLine;
  std::string newFolder;  // a selected folder line with nothing under it so far
  int newFolderDisk = 0;  // the disk its record went to

  std::string dataFolderHost;  // the DATA folder of the disk in the drive, as a host path
  // That folder held open while the disk is in the drive: the data files are made in it by their
  // names alone. Null where it cannot be held; paths are used then.
  std::unique_ptr<Folder> dataFolderHeld;
  std::string dataName;  // the name of the data file being written (short: never allocated)

  std::string ControlPath() const { return DiskPath(drive, ControlFileName(currentDisk)); }
  // The data file by its host path: a name of digits has no case to fold, so opening it needs no
  // look through the DATA folder for a name that differs in case, which would cost a listing of
  // the ever larger folder for every file.
  std::string DataHostPath() const { return dataFolderHost + "/" + DataFileName(dataNumber); }
  // Makes (or empties) the data file of `dataNumber` in the DATA folder of the disk in the drive.
  IoStatus CreateDataFile() {
    if (!dataFolderHeld)
      return setup.files.OpenRegular(DataHostPath(), OpenMode::CreateTruncate, &data);
    dataName = DataFileName(dataNumber);
    return dataFolderHeld->CreateRegular(dataName.c_str(), &data);
  }
  std::string ReservePath() const { return DiskPath(drive, kReserveFileName); }
};

// Puts what the drive has cached on its medium; a failure is offered for Retry.
void SyncDisk(CopyRun& r) {
  const std::string root = DiskPath(r.drive, "");
  RetryIo(r.setup.ui, 'W', root, kCancelNone, [&] { return r.setup.files.SyncFileSystem(root); });
}

// The entries of the check file go to the disk before the records they describe. Writing them
// is best effort: a disk without room for them only loses the checks of its files.
void FlushChecks(CopyRun& r, bool close) {
  if (!r.checks) return;
  // A writer dropped after a failure cuts its file back to whole lines.
  if ((close ? r.checks->Close() : r.checks->Flush()) != kIoOk) {
    r.checks.reset();
    r.checksFailed = true;
  } else if (close) {
    r.checks.reset();
  }
}

// Writes the buffered records (and closes the control file when `close`). A disk that fills up
// with records gives up its reserve for them, which always holds what is buffered (disks/
// disk_files.h), and takes no further record.
IoStatus WriteControl(CopyRun& r, bool close) {
  FlushChecks(r, close);
  IoStatus s = close ? r.control.Close() : r.control.Flush();
  if (s == kIoDiskFull && !r.reserveGone) {
    r.setup.files.Remove(r.ReservePath());
    r.reserveGone = true;
    s = close ? r.control.Close() : r.control.Flush();
  }
  if (s == kIoOk && r.reserveGone) r.diskFull = true;
  return s;
}

void WriteRecord(CopyRun& r) {
  r.control.Add(r.record);
  if (r.control.ShouldFlush()) {
    RetryIo(r.setup.ui, 'W', r.ControlPath(), kCancelExit, [&] { return WriteControl(r, false); });
  }
}

void CloseControl(CopyRun& r) {
  RetryIo(r.setup.ui, 'W', r.ControlPath(), kCancelExit, [&] { return WriteControl(r, true); });
}

void CloseFiles(CopyRun& r) {
  if (r.source) r.source->Close();
  r.source.reset();
  if (r.data) r.data->Close();
  r.data.reset();
}

void ShowSetFull(CopyRun& r) {
  ShowMessage(
      r.setup.ui, Owner::DataPane, "",
      "The Transfer Disk set is full: a set has at most 9999 disks. This Send is taken back "
      "from the disks and nothing of it is sent now.\r\rReceive this set on the other "
      "computers, then send again: your next Send Files sends these changes.",
      "X", "O", 1);
}

IoStatus WriteReserve(CopyRun& r) {
  static const std::string zeros(size_t(kReserveBytes), '\0');
  std::unique_ptr<File> file;
  IoStatus s = r.setup.files.OpenRegular(r.ReservePath(), OpenMode::CreateTruncate, &file);
  if (s == kIoOk) s = file->Write(zeros.data(), zeros.size());
  if (s == kIoOk) return file->Close();
  if (file) file->Close();
  r.setup.files.Remove(r.ReservePath());
  return s;
}

// Notes the disk in the Send's journal, with the size its control file has before this Send
// writes to it, so an interrupted Send can be taken back from it.
IoStatus JournalDisk(CopyRun& r) {
  SendJournal& journal = *r.journal;
  if (!journal.disks.empty() && journal.disks.back().disk == r.currentDisk) return kIoOk;
  EntryInfo info;
  IoStatus s = r.setup.files.Stat(r.ControlPath(), &info);
  if (s == kIoNotFound)
    info.size = 0;
  else if (s != kIoOk)
    return s;
  journal.disks.push_back({r.currentDisk, info.size});
  WriteSendJournal(r.setup, journal);
  return kIoOk;
}

// The reserve, the DATA folder and the control file of the disk in the drive.
IoStatus PrepareDisk(CopyRun& r, std::string* failedPath) {
  r.dataFolderHeld.reset();
  *failedPath = r.ControlPath();
  if (IoStatus s = JournalDisk(r)) return s;
  *failedPath = r.ReservePath();
  if (IoStatus s = WriteReserve(r)) return s;
  *failedPath = DiskPath(r.drive, kDataFolderName);
  if (IoStatus s = PrepareDataFolder(r.setup.files, r.drive)) return s;
  if (IoStatus s = r.setup.files.Resolve(*failedPath, &r.dataFolderHost)) return s;
  if (r.setup.files.OpenFolder(r.dataFolderHost, &r.dataFolderHeld) != kIoOk) {
    r.dataFolderHeld.reset();
  }
  r.checks.reset();
  r.checksFailed = !r.checking;
  *failedPath = r.ControlPath();
  return r.control.Open(r.setup.files, r.ControlPath());
}

// Makes disk `currentDisk` (asked for first when `ask`), or the next one with room, ready for
// records. False when the set has no disk left.
bool StartDisk(CopyRun& r, bool ask) {
  for (;;) {
    if (ask) {
      r.dataFolderHeld.reset();  // the disk in the drive can be taken out while asked for another
      if (r.currentDisk > kMaxDiskNumber) {
        ShowSetFull(r);
        return false;
      }
      AskForTransferDisk(r.setup.files, r.setup.ui, r.setup.locks, r.setup.settings.transferDrive,
                         r.currentDisk, false, true);
    }
    ask = true;
    int64_t freeBytes = 0;
    if (r.setup.files.FreeBytes(DiskPath(r.drive, ""), &freeBytes) != kIoOk ||
        freeBytes < kMinFreeForRecords) {
      ++r.currentDisk;
      continue;
    }
    std::string failedPath;
    IoStatus s;
    while ((s = PrepareDisk(r, &failedPath)) != kIoOk) {
      if (ReportIoError(r.setup.ui, 'W', s, failedPath, kCancelOtherDisk) == 0) break;
    }
    if (s == kIoOk) {
      r.reserveGone = false;
      r.diskFull = false;
      ProgressDisk(r.setup.ui, r.currentDisk);
      return true;
    }
    // Cancel: the same disk is asked for again (another one may be put in).
  }
}

// Bytes of the file now on the disk go into its checksum, which so covers exactly what the
// disks hold, however often a piece was written again.
void HashWritten(CopyRun& r, const char* data, int64_t size) {
  if (!r.checking || r.hashedBytes != r.pieceStart + r.pieceBytes) return;
  r.hasher.Add(data, size_t(size));
  r.hashedBytes += size;
}

// Ends the file's piece on this disk and makes the next disk ready for the rest.
Next MoveToNextDisk(CopyRun& r) {
  r.setup.files.Remove(r.ReservePath());  // its room is for the records written now
  r.reserveGone = true;
  if (r.data) r.data->Close();
  r.data.reset();
  r.record.clear();
  if (r.currentDisk >= kMaxDiskNumber) {
    // No disk follows: the file is given up here, so no piece waits for a continuation.
    if (r.source) r.source->Close();
    r.source.reset();
    AppendPlaceholderRecord(r.record, r.recipients);
    WriteRecord(r);
    CloseControl(r);
    SyncDisk(r);
    ShowSetFull(r);
    return Next::Stop;
  }
  AppendPieceRecord(r.record, r.itemLine, r.dataNumber, r.pieceBytes, r.recipients);
  WriteRecord(r);
  CloseControl(r);
  SyncDisk(r);
  r.pieceStart += r.pieceBytes;
  r.pieceBytes = 0;
  r.split = true;
  ++r.currentDisk;
  return StartDisk(r, true) ? Next::Go : Next::Stop;
}

// The data file could not be created or written (status `status`); a chunk of `r.pending`
// bytes may still wait to be written.
Next WriteFailure(CopyRun& r, IoStatus status) {
  for (;;) {
    int64_t freeBytes = 0;
    if (r.setup.files.FreeBytes(DiskPath(r.drive, ""), &freeBytes) != kIoOk) freeBytes = 0;
    if (status != kIoDiskFull && freeBytes > kFullDiskFreeBytes &&
        ReportIoError(r.setup.ui, 'W', status, r.dataPath, kCancelOtherDisk) == 1) {
      CloseFiles(r);
      return Next::Restart;
    }
    // The disk is full, or the user wants another disk: the file goes on on the next disk.
    if (Next next = MoveToNextDisk(r); next != Next::Go) return next;
    status = r.CreateDataFile();
    if (status != kIoOk) continue;
    SetStatus(r.setup.ui, 'm', "Copying " + r.sourcePath);
    if (r.pending > 0) {
      status = r.data->Write(r.chunk.get(), size_t(r.pending));
      if (status != kIoOk) continue;
      HashWritten(r, r.chunk.get(), r.pending);
      r.pieceBytes += r.pending;
      r.pending = 0;
    }
    return Next::Go;
  }
}

IoStatus ReadChunk(File& file, char* buffer, int64_t size) {
  int64_t done = 0;
  while (done < size) {
    size_t got = 0;
    if (IoStatus s = file.Read(buffer + done, size_t(size - done), &got)) return s;
    if (got == 0) return kIoEndOfFile;  // the file shrank since it was measured
    done += int64_t(got);
  }
  return kIoOk;
}

// True (after saying so) when the source of a file whose earlier pieces lie on earlier disks is
// no longer the version those pieces came from: the rest of the new version would join them
// into a file that never existed. The file is given up; the next Send sends it, as its time or
// size differs from the database.
bool SourceChanged(CopyRun& r, const EntryInfo& now) {
  if (now.size == r.fileSize && now.lastWrite == r.fileTime) return false;
  CloseFiles(r);
  ShowMessage(r.setup.ui, Owner::DataPane, "",
              "The file below changed while it was being copied onto more than one Transfer "
              "Disk. It is not sent now; your next Send Files will send it.\r\r" +
                  r.sourcePath,
              "X", "O", 1);
  return true;
}

// Opens the source and measures it through the open file. By its name in its folder, held open
// from its first file on (or else by the host path of the folder, resolved once per folder line),
// so that a file costs one lookup; a name not found so is looked for again as the drive-letter
// path (whose components may differ in case).
IoStatus OpenSource(CopyRun& r, EntryInfo* info) {
  if (!r.sourceName.empty()) {
    IoStatus s = r.sourceIn
                     ? r.sourceIn->OpenRegular(r.sourceName.c_str(), &r.source, info)
                     : r.setup.files.OpenRegular(r.sourceName, OpenMode::Read, &r.source, info);
    if (s != kIoNotFound) return s;
  }
  return r.setup.files.OpenRegular(r.sourcePath, OpenMode::Read, &r.source, info);
}

// Reads and writes `size` bytes of the file in parts, each counted in the piece (and its
// checksum) once it is written.
IoStatus CopyParts(CopyRun& r, int64_t size) {
  if (!r.part) r.part.reset(new char[kCopyPartBytes]);
  for (int64_t done = 0; done < size;) {
    const int64_t bytes = size - done < kCopyPartBytes ? size - done : kCopyPartBytes;
    if (IoStatus s = ReadChunk(*r.source, r.part.get(), bytes)) return s;
    if (IoStatus s = r.data->Write(r.part.get(), size_t(bytes))) return s;
    HashWritten(r, r.part.get(), bytes);
    r.pieceBytes += bytes;
    done += bytes;
  }
  return kIoOk;
}

// A block of a large file, copied in one step while the disk has room to spare for it: inside
// the kernel as cp does when source and disk allow it, else read and written in parts. True when
// it is on the disk. Otherwise (no room to spare, or the copy failed) both positions are back at
// the end of the piece and *next is Go: the caller copies in chunks of 16384, which ends a piece
// where a full disk ends it and tells a read failure from a write failure. *next is another step
// when even that cannot be set up.
bool CopyBlock(CopyRun& r, int64_t size, Next* next) {
  *next = Next::Go;
  int64_t freeBytes = 0;
  if (r.setup.files.FreeBytes(DiskPath(r.drive, ""), &freeBytes) != kIoOk ||
      freeBytes < size + kRoomKeptFree) {
    return false;
  }
  const int64_t blockStart = r.pieceBytes;
  int64_t copied = 0;
  IoStatus status = kIoOk;
  // The checksum needs the bytes: the kernel copies them only when no check file is written.
  if (r.checking || !r.data->CopyFrom(*r.source, size, &copied, &status)) {
    status = CopyParts(r, size);
  } else if (status == kIoOk) {
    r.pieceBytes += size;
  }
  if (r.pieceBytes > blockStart) ProgressBytes(r.setup.ui, r.pieceBytes - blockStart);
  if (status == kIoOk) {
    // The disk writes the block while the next one is copied, instead of all of them at the
    // sync that ends the disk: that sync waits for what is left only.
    r.data->StartWriteBack(blockStart, size);
    PumpMessages(r.setup.ui);
    return true;
  }
  if (IoStatus s = r.source->Seek(r.pieceStart + r.pieceBytes)) {
    CloseFiles(r);
    *next = ReportIoError(r.setup.ui, 'R', s, r.sourcePath, kCancelSkipFile) == 1 ? Next::Restart
                                                                                  : Next::GiveUp;
    return false;
  }
  if (IoStatus s = r.data->Seek(r.pieceBytes)) *next = WriteFailure(r, s);
  return false;
}

// A piece written again after Retry follows bytes already in the checksum: it is taken again
// from the source's pieces on earlier disks (a rare path, and the source is checked unchanged).
IoStatus RehashEarlierPieces(CopyRun& r) {
  if (!r.checking || r.hashedBytes == r.pieceStart) return kIoOk;
  r.hasher.Reset();
  r.hashedBytes = 0;
  if (IoStatus s = r.source->Seek(0)) return s;
  if (IoStatus s =
          HashFile(*r.source, r.pieceStart, r.hasher, r.chunk.get(), size_t(kChunkBytes))) {
    return s;
  }
  r.hashedBytes = r.pieceStart;
  return kIoOk;
}

// One attempt at the file from Start: measure and open the source, open the data file of this
// disk, copy the chunks.
Next CopyAttempt(CopyRun& r) {
  const SendSetup& setup = r.setup;
  EntryInfo info;
  IoStatus s = OpenSource(r, &info);
  if (s == kIoOk && info.size > kMaxListedSize) s = kIoNotFound602;  // it cannot be listed
  if (s != kIoOk) {
    CloseFiles(r);
    // A file gone, or replaced by a link or anything else that is not a regular file, is a
    // vanished file: it is never copied from whatever it points to.
    EntryInfo found;
    const IoStatus why = setup.files.Stat(r.sourcePath, &found);
    if (why == kIoNotFound || (why == kIoOk && !(found.attributes & kAttrArchive))) {
      s = kIoNotFound602;
    }
    return ReportIoError(setup.ui, 'R', s, r.sourcePath, kCancelSkipFile) == 1 ? Next::Restart
                                                                               : Next::GiveUp;
  }
  if (!r.split) {
    SetItemSizeAndTime(r.itemLine, info.size, info.lastWriteLocal);
    r.fileSize = info.size;
    r.fileTime = info.lastWrite;
    r.check.seconds = info.lastWrite;
    r.check.nanoseconds = info.lastWriteNanoseconds;
    r.check.mode = info.permissions & 0777u;
    r.check.stamp = info.lastWriteLocal;
    r.hasher.Reset();
    r.hashedBytes = 0;
  } else if (SourceChanged(r, info)) {
    return Next::GiveUp;
  }
  if (r.split && (s = RehashEarlierPieces(r)) != kIoOk) {
    CloseFiles(r);
    return ReportIoError(setup.ui, 'R', s, r.sourcePath, kCancelSkipFile) == 1 ? Next::Restart
                                                                               : Next::GiveUp;
  }
  if (r.split && (s = r.source->Seek(r.pieceStart)) != kIoOk) {
    CloseFiles(r);
    return ReportIoError(setup.ui, 'R', s, r.sourcePath, kCancelSkipFile) == 1 ? Next::Restart
                                                                               : Next::GiveUp;
  }
  SetStatus(setup.ui, 'm', "Copying " + r.sourcePath);
  r.pending = 0;
  r.pieceBytes = 0;
  s = r.CreateDataFile();
  if (s != kIoOk) {
    if (Next next = WriteFailure(r, s); next != Next::Go) return next;
  }
  for (;;) {
    // The source is read up to the end of what this disk holds of it, also after a disk change.
    const int64_t bytesLeft = r.fileSize - r.pieceStart - r.pieceBytes;
    if (bytesLeft <= 0) break;
    if (bytesLeft >= kCopyBlockFrom) {
      Next next = Next::Go;
      if (CopyBlock(r, bytesLeft < kCopyBlockBytes ? bytesLeft : kCopyBlockBytes, &next)) {
        continue;
      }
      if (next != Next::Go) return next;
    }
    const int64_t chunkBytes = bytesLeft < kChunkBytes ? bytesLeft : kChunkBytes;
    s = ReadChunk(*r.source, r.chunk.get(), chunkBytes);
    if (s != kIoOk) {
      CloseFiles(r);
      return ReportIoError(setup.ui, 'R', s, r.sourcePath, kCancelSkipFile) == 1 ? Next::Restart
                                                                                 : Next::GiveUp;
    }
    PumpMessages(setup.ui);
    s = r.data->Write(r.chunk.get(), size_t(chunkBytes));
    if (s == kIoOk) {
      HashWritten(r, r.chunk.get(), chunkBytes);
      r.pieceBytes += chunkBytes;
      ProgressBytes(setup.ui, chunkBytes);
    } else {
      r.pending = chunkBytes;
      if (Next next = WriteFailure(r, s); next != Next::Go) return next;
    }
  }
  if (r.split) {
    // Checked once more at the end: the source stayed open across the disk change.
    EntryInfo now;
    if (setup.files.Stat(r.sourcePath, &now) == kIoOk && SourceChanged(r, now)) return Next::GiveUp;
  }
  r.source->Close();
  r.source.reset();
  s = r.data->Close();
  r.data.reset();
  if (s != kIoOk) {
    // A failure the kernel reported only at the close: the piece is not known to be whole.
    return ReportIoError(setup.ui, 'W', s, r.dataPath, kCancelSkipFile) == 1 ? Next::Restart
                                                                             : Next::GiveUp;
  }
  return Next::Go;
}

// Adds `r.checkLine` to the check file of the disk in the drive.
void AddCheckLine(CopyRun& r) {
  if (!r.checks && !r.checksFailed) {
    r.checks.reset(new ControlFileWriter);
    if (r.checks->Open(r.setup.files, r.dataFolderHost + "/" + std::string(kCheckFileName))) {
      r.checks.reset();
      r.checksFailed = true;
    }
  }
  if (r.checks) r.checks->Add(r.checkLine);
}

// The entry of the check file for the file just copied, on the disk of its file record.
void AddFileCheck(CopyRun& r) {
  if (r.checksFailed || r.hashedBytes != r.fileSize) return;
  r.check.dataNumber = r.dataNumber;
  r.check.size = r.fileSize;
  r.check.checksum = r.hasher.Digest();
  r.checkLine.clear();
  AppendFileCheckLine(r.checkLine, r.check);
  AddCheckLine(r);
}

// A folder line with no item under it lists a new empty folder (scan/compare.h): the check file
// of the disk that holds its record asks the Receive to make it. Called with the next line.
void AddNewFolder(CopyRun& r, bool folderFollows) {
  if (r.newFolder.empty()) return;
  if (folderFollows && r.newFolderDisk == r.currentDisk) {
    r.checkLine.clear();
    AppendFolderCheckLine(r.checkLine, r.newFolder);
    AddCheckLine(r);
  }
  r.newFolder.clear();
}

// `name`: the file's name as its item line gives it. Returns false when the set has no disk left.
bool CopyOneFile(CopyRun& r, std::string_view name) {
  r.dataNumber = (r.dataNumber + 1) % kDataNumberModulus;
  r.sourcePath.assign(TrimRight(r.sourceFolder));
  if (r.sourcePath.empty() || r.sourcePath.back() != '\\') r.sourcePath += '\\';
  r.sourcePath += name;
  ProgressFile(r.setup.ui, r.sourcePath);
  r.sourceName.clear();
  r.sourceIn = nullptr;
  if (!r.sourceFolderHeld.host.empty() && IsPlainName(name)) {
    r.sourceIn = FileOfHeldFolder(r.setup.files, r.sourceFolderHeld, name, &r.sourceName);
  }
  r.dataPath = DataFilePath(r.drive, r.dataNumber);
  r.pieceStart = 0;
  r.split = false;
  r.fileSize = 0;
  for (;;) {
    switch (CopyAttempt(r)) {
      case Next::Restart:
        continue;
      case Next::Stop:
        return false;
      case Next::GiveUp:
        ++r.givenUp;
        ProgressLeftOut(r.setup.ui, "could not be copied");
        CloseFiles(r);
        r.setup.files.Remove(r.dataPath);  // a placeholder's number names no data file
        r.record.clear();
        AppendPlaceholderRecord(r.record, r.recipients);
        WriteRecord(r);
        return true;
      case Next::Go:
        AddFileCheck(r);
        r.record.clear();
        AppendFileRecord(r.record, r.itemLine, r.dataNumber, r.recipients);
        WriteRecord(r);
        return true;
    }
  }
}

// The counts on disk 1; returns the disk this computer's last Send ended on, or -1.
int WriteCounts(CopyRun& r, int32_t filesToCopy, int32_t linesWritten) {
  const SendSetup& setup = r.setup;
  const std::string path = DiskPath(r.drive, kCountsFileName);
  const int computerId = setup.settings.computerId;
  for (;;) {
    AskForTransferDisk(setup.files, setup.ui, setup.locks, setup.settings.transferDrive, 1, false,
                       true);
    DiskSetCounts counts;
    bool present = false;
    RetryIo(setup.ui, 'R', path, kCancelExit,
            [&] { return ReadCountsFile(setup.files, path, &counts, &present); });
    r.dataNumber = counts.lastDataNumber % kDataNumberModulus;
    if (r.dataNumber < 0) r.dataNumber += kDataNumberModulus;
    int lastDisk = -1;
    if (counts.writerKind == 'W' && counts.writerId == computerId) {
      lastDisk = ReadLastDiskFile(setup.files, JoinPath(setup.programFolder, kLastDiskFileName));
    }
    const DiskSetCounts after =
        CountsAfterSend(counts, computerId, *r.workGroup, filesToCopy, linesWritten);
    r.journal->before = counts;
    r.journal->after = after;
    r.journal->countsWritten = true;
    WriteSendJournal(setup, *r.journal);
    if (RetryIo(setup.ui, 'W', path, kCancelOtherDisk,
                [&] { return WriteCountsFile(setup.files, path, after); }) == kIoOk) {
      return lastDisk;
    }
  }
}

// Records filled the disk: the next line goes on on the next disk with room.
bool NextDiskForRecords(CopyRun& r) {
  CloseControl(r);
  r.setup.files.Remove(r.ReservePath());
  SyncDisk(r);
  if (r.currentDisk >= kMaxDiskNumber) {
    ShowSetFull(r);
    return false;
  }
  ++r.currentDisk;
  return StartDisk(r, true);
}

// Closes what the run has open on the disk in the drive when it ends early.
void LeaveDisk(CopyRun& r) {
  CloseFiles(r);
  if (r.control.IsOpen()) CloseControl(r);
}

}  // namespace

CopyResult CopyToDisks(const SendSetup& setup, const WorkGroupTable& workGroup, int32_t filesToCopy,
                       int32_t linesWritten, SendJournal* journal, int32_t* filesGivenUp) {
  CopyRun r(setup, journal);
  r.workGroup = &workGroup;
  r.checking = !setup.files.Env().noChecksums;
  *filesGivenUp = 0;
  r.drive = UpperAZ(setup.settings.transferDrive);
  r.recipients = RecipientList(workGroup, setup.settings.computerId);
  const std::string listPath = JoinPath(setup.programFolder, kCopyListFile);
  std::unique_ptr<File> list;
  RetryIo(setup.ui, 'R', listPath, kCancelExit, [&] {
    if (!FileExists(setup.files, listPath)) return kIoNotFound602;
    return setup.files.Open(listPath, OpenMode::Read, &list);
  });
  LineReader reader(*list);

  const int lastDisk = WriteCounts(r, filesToCopy, linesWritten);
  bool ask = false;
  if (lastDisk > 1) {
    SyncDisk(r);  // the counts and the marker of disk 1, before another disk goes in
    r.currentDisk = lastDisk;
    ask = true;
  }
  if (!StartDisk(r, ask)) return CopyResult::SetFull;

  r.itemLine.reserve(kMaxItemLineLength);
  r.record.reserve(kMaxRecordLength);
  SourceReadAhead readAhead(listPath, setup.files.Drives(), setup.files.Env());
  for (;;) {
    std::string_view line;
    IoStatus s;
    while ((s = reader.Next(&line)) != kIoOk && s != kIoEndOfFile) {
      ReportIoError(setup.ui, 'R', s, listPath, kCancelExit);
    }
    if (s == kIoEndOfFile) {
      AddNewFolder(r, true);
      break;
    }
    if (TrimRight(line).empty()) continue;
    line = line.substr(0, kMaxItemLineLength);
    const ItemLine item = ParseItemLine(line);  // its views live until the next line is read
    const bool folderLine = UpperAZ(item.kind) == UpperAZ(kFolderKind);
    AddNewFolder(r, folderLine);
    // A file boundary: the user may stop here, and a disk that records filled is left here.
    if (StopRequested(setup.ui)) {
      LeaveDisk(r);
      return CopyResult::Stopped;
    }
    if (r.diskFull && !NextDiskForRecords(r)) {
      LeaveDisk(r);
      return CopyResult::SetFull;
    }
    r.itemLine.assign(line);
    const bool send = item.sendMark == kSendMark;
    const char kind = item.kind;
    r.record.clear();
    if (folderLine) {
      r.sourceFolder.assign(TrimRight(item.text));
      r.sourceFolderHeld = HeldFolder();
      if (setup.files.Resolve(r.sourceFolder, &r.sourceFolderHeld.host) != kIoOk) {
        r.sourceFolderHeld.host.clear();
      }
      AppendPlainRecord(r.record, r.itemLine, r.recipients);
      WriteRecord(r);
      if (send && !r.sourceFolderHeld.host.empty()) {
        r.newFolder = r.sourceFolder;
        r.newFolderDisk = r.currentDisk;
      }
    } else if (send && kind == kDeletedMark) {
      AppendPlainRecord(r.record, r.itemLine, r.recipients);
      WriteRecord(r);
    } else if (send && (kind == kCreatedMark || kind == kUpdatedMark)) {
      const bool copied = CopyOneFile(r, TrimRight(item.Name()));
      readAhead.FileDone();
      if (!copied) {
        LeaveDisk(r);
        return CopyResult::SetFull;
      }
    } else {
      AppendPlaceholderRecord(r.record, r.recipients);
      WriteRecord(r);
    }
    PumpMessages(setup.ui);
  }
  list->Close();
  CloseControl(r);
  setup.files.Remove(r.ReservePath());
  SyncDisk(r);
  WriteLastDiskFile(setup.files, JoinPath(setup.programFolder, kLastDiskFileName), r.currentDisk);
  *filesGivenUp = r.givenUp;
  SetStatus(setup.ui, 'm', "FINISHED");
  return CopyResult::Finished;
}

}  // namespace px
