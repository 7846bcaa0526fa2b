// The Work Group table: which of the 32 member slots are in the group, which are taken, and the
// names of the computers that took them. Loaded once per run from the newer copy of
// "px_names.dat" (disks/work_group_names.h), changed only by the two Work Group dialogs.
#pragma once
#include <array>
#include <cstdint>

namespace px {

constexpr int kMaxComputers = 32;              // IDs run from 1 to 32
constexpr int kWorkGroupSize = kMaxComputers;  // what every per-computer table and file covers
constexpr size_t kComputerNameLength = 32;

// ComputerStatus values; a slot is a member when its status is above 0.
constexpr int32_t kSlotNotInGroup = 0;
constexpr int32_t kSlotOpen = 1;      // in the group, no computer has taken it yet
constexpr int32_t kSlotAssigned = 2;  // a computer has taken it; its name is set

struct WorkGroupTable {
  // Indexed by ID; entry 0 is not used.
  std::array<int32_t, kMaxComputers + 1> computerStatus{};
  std::array<std::array<char, kComputerNameLength>, kMaxComputers + 1> computerNames;
  bool loaded = false;  // SyncWorkGroupNames has run in this run

  WorkGroupTable() { Clear(); }
  // Every slot status 0 with a blank name (the flag `loaded` is left alone).
  void Clear() {
    computerStatus.fill(kSlotNotInGroup);
    for (auto& name : computerNames) name.fill(' ');
  }
};

}  // namespace px
