#include "receive/target_write.h"

#include "core/context.h"
#include "core/text.h"
#include "platform/file_mode.h"

namespace px {

IoStatus BeginTargetWrite(Context& ctx, const std::string& hostTarget, int32_t dataNumber,
                          TargetWrite* w) {
  std::string temp = hostTarget.substr(0, hostTarget.rfind('/') + 1) + ".~px";
  AppendZeroPadded(temp, dataNumber, 7);
  temp += ".part";
  w->temp = temp;
  w->written = 0;
  std::unique_ptr<File> file;
  IoStatus s = ctx.files->Open(w->temp, OpenMode::CreateTruncate, &file);
  w->file = std::move(file);
  return s;
}

IoStatus ResumeTargetWrite(Context& ctx, TargetWrite* w) {
  w->file.reset();
  EntryInfo info;
  if (IoStatus s = ctx.files->Stat(w->temp, &info)) return s;
  if ((info.attributes & (kAttrSystem | kAttrFolder)) || info.size < w->written) {
    return kIoNotFound;  // not the file this Receive left
  }
  std::unique_ptr<File> file;
  if (IoStatus s = ctx.files->Open(w->temp, OpenMode::ReadWrite, &file)) return s;
  w->file = std::move(file);
  w->resumed = true;
  return w->file->Seek(w->written);
}

IoStatus RewindTargetWrite(TargetWrite* w, int64_t offset) {
  w->written = offset;
  return w->file->Seek(offset);
}

IoStatus WriteTarget(TargetWrite* w, const char* data, size_t size) {
  IoStatus s = w->file->Write(data, size);
  if (s == kIoOk) w->written += int64_t(size);
  return s;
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

IoStatus CommitTargetWrite(Context& ctx, TargetWrite* w) {
  if (w->file) {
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
    if (IoStatus s = ctx.files->Stat(w->temp, &info)) return s;
    if (info.size != w->size) return kIoWriteError;
  }
  if (w->keepBits >= 0) {
    if (IoStatus s = SetPermissionBits(w->temp, uint32_t(w->keepBits))) return s;
  }
  if (IoStatus s = ctx.files->SetLastWriteTime(w->temp, w->time)) return s;
  return ctx.files->Rename(w->temp, w->hostTarget);
}

void DropTargetWrite(Context& ctx, TargetWrite* w) {
  if (w->file) w->file->Close();
  w->file.reset();
  if (!w->temp.empty()) ctx.files->Remove(w->temp);
}

}  // namespace px
