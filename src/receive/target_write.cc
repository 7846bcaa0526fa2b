#include "receive/target_write.h"

#include "core/messages.h"
#include "core/text.h"
#include "platform/file_mode.h"
#include "platform/local_time.h"
#include "receive/deletion.h"
#include "receive/receive_setup.h"
#include "settings/settings_record.h"

namespace px {

IoStatus BeginTargetWrite(const ReceiveSetup& setup, const std::string& hostTarget,
                          int32_t dataNumber, bool unnamed, TargetWrite* w) {
  const size_t folderEnd = hostTarget.rfind('/') + 1;
  w->temp.assign(hostTarget, 0, folderEnd);
  w->temp += ".~px";
  AppendZeroPadded(w->temp, dataNumber, 7);
  w->temp += ".part";
  w->written = 0;
  w->unnamed = false;
  std::unique_ptr<File> file;
  if (unnamed && ((w->folder && w->folder->CreateUnnamed(&file) == kIoOk) ||
                  setup.files.CreateUnnamed(hostTarget.substr(0, folderEnd), &file) == kIoOk)) {
    w->file = std::move(file);
    w->unnamed = true;
    return kIoOk;
  }
  IoStatus s = setup.files.Open(w->temp, OpenMode::CreateTruncate, &file);
  w->file = std::move(file);
  return s;
}

IoStatus ResumeTargetWrite(const ReceiveSetup& setup, TargetWrite* w) {
  w->file.reset();
  EntryInfo info;
  if (IoStatus s = setup.files.Stat(w->temp, &info)) return s;
  if ((info.attributes & (kAttrSystem | kAttrFolder)) || info.size < w->written) {
    return kIoNotFound;  // not the file this Receive left
  }
  std::unique_ptr<File> file;
  if (IoStatus s = setup.files.Open(w->temp, OpenMode::ReadWrite, &file)) return s;
  w->file = std::move(file);
  w->resumed = true;
  return w->file->Seek(w->written);
}

IoStatus RewindTargetWrite(TargetWrite* w, int64_t offset) {
  w->written = offset;
  if (offset == 0 && w->hasher) {
    w->hasher->Reset();
    w->hashed = 0;
  }
  return w->file->Seek(offset);
}

void CountWritten(TargetWrite* w, const char* data, size_t size) {
  // After a rewind past the start the checksum no longer follows the file: the check then reads
  // the file itself.
  if (w->hasher && w->hashed == w->written) {
    w->hasher->Add(data, size);
    w->hashed += int64_t(size);
  }
  w->written += int64_t(size);
}

IoStatus WriteTarget(TargetWrite* w, const char* data, size_t size) {
  IoStatus s = w->file->Write(data, size);
  if (s != kIoOk) return s;
  CountWritten(w, data, size);
  return kIoOk;
}

bool CopyIntoTarget(TargetWrite* w, File& source, int64_t size, IoStatus* status) {
  int64_t copied = 0;
  if (!w->file->CopyFrom(source, size, &copied, status)) return false;
  if (*status == kIoOk) w->written += size;
  return true;
}

void SuspendTargetWrite(TargetWrite* w) {
  if (w->file) w->file->Close();
  w->file.reset();
}

namespace {

// The file is in place under its name; what the close could still report is a delayed write
// failure, which the sync of the drive before the disk is committed meets as well.
void ReleaseNamedFile(TargetWrite* w) {
  w->file->Close();
  w->file.reset();
  w->unnamed = false;
}

// A name taken meanwhile is replaced, as a rename would replace it.
IoStatus CommitUnnamed(const ReceiveSetup& setup, TargetWrite* w) {
  IoStatus s = NameUnnamedTarget(w);
  if (s != kIoExists) return s;
  setup.files.Remove(w->temp);  // a temporary file left by a Receive that died
  s = w->file->LinkAs(w->temp);
  if (s == kIoOk) s = setup.files.Rename(w->temp, w->hostTarget);
  if (s != kIoOk) return s;
  ReleaseNamedFile(w);
  return kIoOk;
}

// The time and bits CommitTargetWrite gives the file, set through the open file: the sender's
// exact ones when checked (its bits never more than read, write and execute for the three
// classes), else the listed time and the bits of the file it replaces.
IoStatus StampOpenTarget(TargetWrite* w) {
  if (w->checked) {
    return w->file->SetExactTimeAndMode(w->check.seconds, w->check.nanoseconds,
                                        int32_t(w->check.mode & 0777u));
  }
  return w->file->SetExactTimeAndMode(FromLocalTime(w->time), 0, int32_t(w->keepBits));
}

}  // namespace

// A new file written without a name: its time is set through the open file, and it is linked
// in under the target's name, which nothing else holds.
IoStatus NameUnnamedTarget(TargetWrite* w) {
  if (w->written != w->size) return kIoWriteError;
  // An update keeps what a renamed temporary file would have had.
  IoStatus s = w->keepBits >= 0 ? StampOpenTarget(w)
               : w->checked ? w->file->SetExactTimeAndMode(w->check.seconds, w->check.nanoseconds,
                                                           int32_t(w->check.mode))
                            : w->file->SetLastWriteTime(w->time);
  if (s != kIoOk) return s;
  // In the folder held open its name alone will do.
  if (IoStatus s = w->folder ? w->file->LinkInto(
                                   *w->folder, w->hostTarget.c_str() + w->hostTarget.rfind('/') + 1)
                             : w->file->LinkAs(w->hostTarget)) {
    return s;
  }
  ReleaseNamedFile(w);
  return kIoOk;
}

IoStatus CommitTargetWrite(const ReceiveSetup& setup, TargetWrite* w) {
  if (w->unnamed) return CommitUnnamed(setup, w);
  // Time and bits go through the open file where it can take them: it spares a lookup of the
  // temporary file's path for each, and the open and close the bits would need.
  bool stamped = false;
  if (w->file) {
    stamped = w->written == w->size && StampOpenTarget(w) == kIoOk;
    IoStatus closed = w->file->Close();
    w->file.reset();
    if (closed != kIoOk) return closed;
  }
  // Bytes left behind by a write that died after the last piece was counted would follow the
  // file's own; the file is whole only at exactly its size. A file written in one go from empty
  // holds exactly what was counted.
  if (w->written != w->size) return kIoWriteError;
  if (w->resumed) {
    EntryInfo info;
    if (IoStatus s = setup.files.Stat(w->temp, &info)) return s;
    if (info.size != w->size) return kIoWriteError;
  }
  if (stamped) return setup.files.Rename(w->temp, w->hostTarget);
  if (w->checked) {
    // The sender's bits, never more than read, write and execute for the three classes.
    if (IoStatus s = SetPermissionBits(w->temp, w->check.mode & 0777u)) return s;
    if (IoStatus s = SetExactLastWriteTime(w->temp, w->check.seconds, w->check.nanoseconds)) {
      return s;
    }
    return setup.files.Rename(w->temp, w->hostTarget);
  }
  if (w->keepBits >= 0) {
    if (IoStatus s = SetPermissionBits(w->temp, uint32_t(w->keepBits))) return s;
  }
  if (IoStatus s = setup.files.SetLastWriteTime(w->temp, w->time)) return s;
  return setup.files.Rename(w->temp, w->hostTarget);
}

bool TrashReplacedFile(const ReceiveSetup& setup, const TargetWrite& w) {
  if (w.keepBits < 0 || !(w.oldToTrash || IsSet(setup.settings.recvUpdatedToRecycleBin))) {
    return true;
  }
  EntryInfo old;
  return setup.files.Stat(w.hostTarget, &old) != kIoOk ||
         RemoveLookedAt(setup.files, w.hostTarget, old, true) == kIoOk;
}

bool ReplacedFileMayGo(const ReceiveSetup& setup, const TargetWrite& w) {
  if (TrashReplacedFile(setup, w)) return true;
  std::string text =
      "The file below cannot be moved to the Trash. It may be too large or may be in "
      "use by an application program.\r\r" +
      w.target + "\r\rWould you like to replace it with the new version it anyway?";
  return ShowMessage(setup.ui, Owner::MainWindow, "", text, "X", "YN", 2) == 1;
}

void DropTargetWrite(const ReceiveSetup& setup, TargetWrite* w) {
  if (w->file) w->file->Close();  // an unnamed file goes with its last descriptor
  w->file.reset();
  if (!w->temp.empty() && !w->unnamed) setup.files.Remove(w->temp);
  w->unnamed = false;
}

}  // namespace px
