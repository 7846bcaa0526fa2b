// What the steps of a Send take from the computer besides their own records.
#pragma once
#include <string>

#include "core/user_interface.h"
#include "disks/run_lock.h"
#include "platform/files.h"
#include "settings/settings_record.h"

namespace px {

struct SendSetup {
  FileSystem& files;
  UserInterface& ui;
  RunLocks& locks;           // the disk asked for is locked for the run
  const Settings& settings;  // the Source Drives, the Transfer Drive, this computer's ID
  const std::string& programFolder;
};

}  // namespace px
