/*
 * Moves host files to the desktop trash through GIO and reports the outcome as an IoStatus.
 */
#include "platform/trash.h"

#include <gio/gio.h>

namespace px {
namespace {

// Only GIO-domain errors are mapped. A null error, another domain or an unlisted code gives
// kIoSystemError.
IoStatus IoStatusFromGError(const GError* error) {
  if (error == nullptr || error->domain != G_IO_ERROR) return kIoSystemError;
  switch (error->code) {
    case G_IO_ERROR_NOT_FOUND:
      return kIoNotFound;
    case G_IO_ERROR_PERMISSION_DENIED:
      return kIoAccessDenied;
    case G_IO_ERROR_READ_ONLY:
      return kIoReadOnly;
    case G_IO_ERROR_NO_SPACE:
      return kIoDiskFull;
    case G_IO_ERROR_TOO_MANY_OPEN_FILES:
      return kIoTooManyFiles;
    default:
      return kIoSystemError;
  }
}

}  // namespace

IoStatus MoveToTrash(const std::string& hostPath) {
  GFile* file = g_file_new_for_path(hostPath.c_str());
  GError* error = nullptr;
  IoStatus status = kIoOk;
  // No cancellable is passed. The error is freed and the GFile released on every path.
  if (!g_file_trash(file, nullptr, &error)) {
    status = IoStatusFromGError(error);
    g_error_free(error);
  }
  g_object_unref(file);
  return status;
}

}  // namespace px
