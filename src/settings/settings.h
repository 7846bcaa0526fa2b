// The settings record of this computer and its file "setup.dat" in the program folder.
//
// "setup.dat" is the exact 256-byte image of `Settings` (settings/settings_record.h). A file longer
// than 256 bytes is used by its first 256.
#pragma once
#include <cstdint>
#include <string>

#include "settings/settings_record.h"

namespace px {

struct Context;

// 1 read, 0 no file (defaults made), -1 reading failed and the user chose Cancel (defaults made).
int32_t LoadSettings(Context& ctx);
// 1 written, -1 writing failed and the user chose Cancel (the record in memory is unchanged).
int32_t SaveSettings(Context& ctx);

// Rebuilds ctx.driveTable from the drive map.
void BuildDriveTable(Context& ctx);
// Fills ctx.settings with the defaults for a computer with ctx.driveTable.
void MakeDefaultSettings(Context& ctx);

}  // namespace px
