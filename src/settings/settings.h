// The settings record of this computer and its file "setup.dat" in the program folder.
//
// "setup.dat" is the exact 256-byte image of `Settings` (settings/settings_record.h). A file longer
// than 256 bytes is used by its first 256.
#pragma once
#include <cstdint>
#include <string>

#include "settings/settings_record.h"

namespace px {

class FileSystem;
struct UserInterface;

// Reads "setup.dat" of `programFolder` into `settings`, after rebuilding `driveTable` (the
// defaults are made from it). 1 read, 0 no file (defaults made), -1 reading failed and the user
// chose Cancel (defaults made).
int32_t LoadSettings(FileSystem& files, UserInterface& ui, const std::string& programFolder,
                     Settings* settings, DriveTable* driveTable);
// 1 written, -1 writing failed and the user chose Cancel (the record in memory is unchanged).
int32_t SaveSettings(FileSystem& files, UserInterface& ui, const std::string& programFolder,
                     Settings& settings);

// Rebuilds `driveTable` from the drive map of `files`.
void BuildDriveTable(FileSystem& files, DriveTable* driveTable);
// Fills `settings` with the defaults for a computer with `table`.
void MakeDefaultSettings(const DriveTable& table, Settings* settings);

}  // namespace px
