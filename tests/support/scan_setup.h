// The compare's inputs taken from a test computer's context (the scan's come from ScanSetupOf).
#pragma once
#include "app/context.h"
#include "scan/compare.h"
#include "scan/database_sets.h"
#include "scan/drive_scan.h"

namespace px {

inline CompareSetup TestCompareSetup(Context& ctx) {
  return CompareSetup{*ctx.files, ctx.ui, ctx.exclusions, ReceivedChangesOf(ctx)};
}

}  // namespace px
