// The scan's inputs taken from a test computer's context, as the program's entry points take them.
#pragma once
#include "app/context.h"
#include "scan/compare.h"
#include "scan/database_sets.h"
#include "scan/drive_scan.h"

namespace px {

inline ScanSetup TestScanSetup(Context& ctx) {
  return ScanSetup{*ctx.files,
                   ctx.ui,
                   ctx.settings,
                   ctx.env,
                   ctx.programFolder,
                   ctx.queryMemory,
                   ChosenDatabaseSet(ctx.currentDatabaseSet),
                   &ctx.scanInProgress};
}

inline CompareSetup TestCompareSetup(Context& ctx) {
  return CompareSetup{*ctx.files, ctx.ui, ctx.exclusions, ReceivedChangesOf(ctx)};
}

}  // namespace px
