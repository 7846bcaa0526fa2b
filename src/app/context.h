// The process-wide records of one computer, owned by the program's entry points in one object
// (so that a test can run two computers of a Work Group in one process). Each record belongs to
// the module that defines it; the context only holds them, and lends each engine routine the
// records it uses (the setups below).
#pragma once
#include <cstdint>
#include <string>

#include "core/text.h"
#include "core/user_interface.h"
#include "disks/run_lock.h"
#include "disks/work_group_record.h"
#include "lists/exclusion_table.h"
#include "lists/received_changes.h"
#include "platform/environment.h"
#include "platform/file_lock.h"
#include "platform/files.h"
#include "platform/registry.h"
#include "platform/system_info.h"
#include "receive/receive_setup.h"
#include "scan/database_sets.h"
#include "settings/settings_record.h"
#include "transfer/action_item_table.h"
#include "transfer/send.h"

namespace px {

struct Context {
  // Platform, given by the program (or the test) that made the context.
  UserInterface ui;  // the desktop, and the status line
  FileSystem* files = nullptr;
  Registry* registry = nullptr;
  Environment env;
  MemoryStatus (*queryMemory)() = ReadMemoryStatus;  // tests put in their own figures

  // Registry and settings.
  std::string programFolder;  // host path without a trailing separator
  bool installPathFound = false;
  Settings settings = BlankSettings();
  DriveTable driveTable;
  int32_t settingsLoadResult = 0;

  // The Work Group, loaded once per run from "px_names.dat".
  WorkGroupTable workGroup;

  // A scan is running (the main window may not close), and the database set the user chose
  // for the next Send.
  bool scanInProgress = false;
  int currentDatabaseSet = 1;

  // The last item typed, cut or copied in the Setup dialogs' line editor (Paste inserts it).
  std::string itemBuffer;

  // One Send or Receive at a time (disks/run_lock.h).
  RunLocks locks;

  // Working tables.
  ActionItemTable actionItems;
  ExclusionList exclusions;
  ReceivedChanges receivedChanges;
};

// The received-changes list of this computer, for the routines of lists/received_changes.h.
inline ReceivedChangesFiles ReceivedChangesOf(Context& ctx) {
  return ReceivedChangesFiles{*ctx.files, ctx.ui, ctx.receivedChanges, ctx.programFolder};
}

// The scan's view of this computer: its files, settings, program folder and chosen database set.
inline ScanSetup ScanSetupOf(Context& ctx) {
  return ScanSetup{*ctx.files,
                   ctx.ui,
                   ctx.settings,
                   ctx.env,
                   ctx.programFolder,
                   ctx.queryMemory,
                   ChosenDatabaseSet(ctx.currentDatabaseSet),
                   &ctx.scanInProgress};
}

// What a Send of this computer works with.
inline SendRun SendRunOf(Context& ctx) {
  return SendRun{SendSetup{*ctx.files, ctx.ui, ctx.locks, ctx.settings, ctx.programFolder},
                 ScanSetupOf(ctx),
                 ctx.workGroup,
                 ctx.settings,
                 ctx.actionItems,
                 ctx.exclusions,
                 ctx.receivedChanges};
}

// What a Receive of this computer works with.
inline ReceiveSetup ReceiveSetupOf(Context& ctx) {
  return ReceiveSetup{*ctx.files,        ctx.ui,        ctx.locks,      ctx.settings,
                      ctx.programFolder, ctx.workGroup, ctx.exclusions, ctx.receivedChanges};
}

// A file of the program folder: the folder, a separator and the name.
inline std::string ProgramFile(const Context& ctx, std::string_view name) {
  return JoinPath(ctx.programFolder, name);
}

}  // namespace px
