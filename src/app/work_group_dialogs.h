// The engine of the two Work Group dialogs: the Work Group Configuration dialog (how many
// computers) and the Work Group box of the Preferences dialog (this computer's ID and the names).
// The desktop and the terminal edition show them; the decisions are made here, on ctx.workGroup
// and ctx.settings in memory. Questions go through ShowMessage.
#pragma once
#include <string>
#include <string_view>

namespace px {

struct Context;

// WORK GROUP CONFIGURATION (dialog 154).
extern const char kWorkGroupConfigurationText[];
// Before the dialog is shown: SyncWorkGroupNames, not forced.
void OpenWorkGroupConfiguration(Context& ctx);
// The entries of the list: " 1" to "32".
std::string WorkGroupSizeEntry(int count);
// A changed selection read back as a number: 1 to 32 becomes the count, anything else keeps
// `current`.
int ChosenWorkGroupSize(std::string_view shownText, int current);
// When the dialog closes (by whatever means, the count starts at 32): slots 1..count that are not
// in the group become open, slots above count leave the group (status 0, blank name); then
// SaveWorkGroupNames and a forced SyncWorkGroupNames carry the table to Transfer Disk # 1.
void CloseWorkGroupConfiguration(Context& ctx, int count);

// THE WORK GROUP BOX OF THE PREFERENCES DIALOG (dialog 118).
struct WorkGroupBox {
  int selectedId = 0;      // the ID shown in the ID # box, 0 for none
  std::string statusText;  // the text line at the top of the box
  std::string idText;      // the ID # box: "" or "1" to "32"
  std::string nameText;    // the Name box
  bool nameEnabled = false;
};

// On opening: SyncWorkGroupNames (not forced); a computer without an ID takes the first slot that
// is not assigned (idAutoAssigned set, its name the host name), or is told that all 32 are taken
// ("Computer ID error") and stays unassigned.
void OpenWorkGroupBox(Context& ctx, WorkGroupBox* box);
// The ID # list's selection changed to `shownText`.
void SelectWorkGroupId(Context& ctx, WorkGroupBox* box, std::string_view shownText);
// The Name box's text changed to `text` (leading blanks dropped, cut to 32 characters).
void ChangeWorkGroupName(Context& ctx, WorkGroupBox* box, std::string_view text);
// "Assign ID #": this computer takes the selected slot (asking first when another computer holds
// it), leaving its old slot out of the group and taking its name along.
void AssignWorkGroupId(Context& ctx, WorkGroupBox* box);
// "Delete ID #": the selected slot leaves the group (after a question).
void DeleteWorkGroupId(Context& ctx, WorkGroupBox* box);
// OK of the Preferences dialog, for the Work Group: the settings saved, SaveWorkGroupNames and a
// forced SyncWorkGroupNames.
void SaveWorkGroupChanges(Context& ctx);

}  // namespace px
