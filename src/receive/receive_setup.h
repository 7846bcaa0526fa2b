// What the steps of a Receive take from the computer besides their own run state: the files,
// the user, the run lock, the settings, the program folder, the Work Group, and the lists the
// run reads and writes. The program owns them; a setup only lends them to the run.
#pragma once
#include <string>

#include "core/user_interface.h"
#include "disks/run_lock.h"
#include "disks/work_group_record.h"
#include "lists/exclusion_table.h"
#include "lists/received_changes.h"
#include "platform/files.h"
#include "settings/settings_record.h"

namespace px {

struct ReceiveSetup {
  FileSystem& files;
  UserInterface& ui;
  RunLocks& locks;
  Settings& settings;
  const std::string& programFolder;
  WorkGroupTable& workGroup;
  ExclusionList& exclusions;  // the receive list, while a record is applied
  ReceivedChanges& receivedChanges;
};

inline ReceivedChangesFiles ReceivedChangesOf(const ReceiveSetup& setup) {
  return ReceivedChangesFiles{setup.files, setup.ui, setup.receivedChanges, setup.programFolder};
}

}  // namespace px
