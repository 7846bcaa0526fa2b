/*
 * Holds every dialog template as constexpr tables: one control array per dialog in tab order,
 * gathered into kTemplates with caption and client size. Two linear lookups search these tables.
 * The arrays bind to DialogTemplate::controls as spans over static storage, so the returned
 * pointers stay valid for the whole program. Both lookups return the first match, or null.
 */
#include "resources/dialogs.h"

#include <iterator>

namespace px {
namespace {

using K = ControlKind;

// The 24 Source Drive boxes: two columns of twelve, without text, disabled until a drive fills
// them.
#define PX_DRIVE_BOX(i) \
  { kSendDriveBoxes[i], K::kCheckBox, "", 14 + ((i) / 12) * 30, 20 + ((i) % 12) * 11, 26, 10, true }

// PX_DRIVE_BOX places box i in column i / 12 (30 units apart) and row i % 12 (11 units apart). Box
// 13 lands at x 44, y 31. The last row, at y 141 with height 10, ends at 151, inside the group box
// that ends at 153. The macro indexes kSendDriveBoxes because those ids are not consecutive. Its
// trailing true sets `disabled`.
constexpr ControlTemplate kSendSetupControls[] = {
    {kNoControlId, K::kGroupBox, "Source Drives", 7, 7, 72, 146},
    PX_DRIVE_BOX(0),
    PX_DRIVE_BOX(1),
    PX_DRIVE_BOX(2),
    PX_DRIVE_BOX(3),
    PX_DRIVE_BOX(4),
    PX_DRIVE_BOX(5),
    PX_DRIVE_BOX(6),
    PX_DRIVE_BOX(7),
    PX_DRIVE_BOX(8),
    PX_DRIVE_BOX(9),
    PX_DRIVE_BOX(10),
    PX_DRIVE_BOX(11),
    PX_DRIVE_BOX(12),
    PX_DRIVE_BOX(13),
    PX_DRIVE_BOX(14),
    PX_DRIVE_BOX(15),
    PX_DRIVE_BOX(16),
    PX_DRIVE_BOX(17),
    PX_DRIVE_BOX(18),
    PX_DRIVE_BOX(19),
    PX_DRIVE_BOX(20),
    PX_DRIVE_BOX(21),
    PX_DRIVE_BOX(22),
    PX_DRIVE_BOX(23),
    {kNoControlId, K::kGroupBox, "Options", 86, 7, 214, 48},
    {kSendReviewList, K::kCheckBox, "&Review Transfer list", 94, 18, 198, 10},
    {kSendAllowFileDeletion, K::kCheckBox, "Allow &deletion of files", 94, 29, 198, 10},
    {kSendAllowFolderDeletion, K::kCheckBox, "&Allow deletion of folders", 94, 40, 198, 10},
    {kNoControlId, K::kGroupBox, "Exclusions / Inclusions", 86, 59, 214, 94},
    {kSendList, K::kListBox, "", 94, 71, 198, 56},
    {kSendNew, K::kPushButton, "&New", 94, 132, 36, 14},
    {kSendModify, K::kPushButton, "&Modify", 134, 132, 36, 14},
    {kSendCut, K::kPushButton, "Cu&t", 174, 132, 36, 14},
    {kSendCopy, K::kPushButton, "&Copy", 214, 132, 36, 14},
    {kSendPaste, K::kPushButton, "&Paste", 254, 132, 38, 14},
    {kIdOk, K::kDefaultPushButton, "&OK", 138, 161, 50, 14},
    {kIdCancel, K::kPushButton, "C&ancel", 194, 161, 50, 14},
    {kSendSetupHelp, K::kPushButton, "&Help", 250, 161, 50, 14},
};
#undef PX_DRIVE_BOX

// Two columns of check boxes, at x 15 and x 156, share one Options group box 293 units wide.
constexpr ControlTemplate kReceiveSetupControls[] = {
    {kNoControlId, K::kGroupBox, "Options", 7, 7, 293, 59},
    {kRecvAllowFileDeletion, K::kCheckBox, "Allow &deletion of files", 15, 18, 134, 10},
    {kRecvWarnFileDeletion, K::kCheckBox, "&Warn of files to be deleted", 15, 29, 134, 10},
    {kRecvAllowFolderDeletion, K::kCheckBox, "A&llow deletion of folders", 15, 40, 134, 10},
    {kRecvWarnFolderDeletion, K::kCheckBox, "Warn of &folders to be deleted", 15, 51, 134, 10},
    {kRecvWarnNewer, K::kCheckBox, "Wa&rn of newer files", 156, 18, 136, 10},
    {kRecvUpdatedToRecycleBin, K::kCheckBox, "&Updated files to Trash", 156, 29, 136, 10},
    {kRecvDeletedToRecycleBin, K::kCheckBox, "D&eleted files to Trash", 156, 40, 136, 10},
    {kNoControlId, K::kGroupBox, "Exclusions / Inclusions / Mappings", 7, 70, 293, 94},
    {kReceiveList, K::kListBox, "", 15, 82, 277, 56},
    {kReceiveNew, K::kPushButton, "&New", 15, 143, 40, 14},
    {kReceiveModify, K::kPushButton, "&Modify", 59, 143, 40, 14},
    {kReceiveCut, K::kPushButton, "Cu&t", 103, 143, 40, 14},
    {kReceiveCopy, K::kPushButton, "&Copy", 147, 143, 40, 14},
    {kReceivePaste, K::kPushButton, "&Paste", 191, 143, 40, 14},
    {kIdOk, K::kDefaultPushButton, "&OK", 138, 172, 50, 14},
    {kIdCancel, K::kPushButton, "C&ancel", 194, 172, 50, 14},
    {kReceiveSetupHelp, K::kPushButton, "&Help", 250, 172, 50, 14},
};

// The prompt and the edit field start empty, with no default text in the template.
constexpr ControlTemplate kItemControls[] = {
    {kItemPrompt, K::kText, "", 7, 7, 250, 9},
    {kItemEdit, K::kEdit, "", 7, 19, 250, 13},
    {kIdOk, K::kDefaultPushButton, "&OK", 151, 39, 50, 14},
    {kIdCancel, K::kPushButton, "&Cancel", 207, 39, 50, 14},
};

// The five font radio buttons sit 13 units apart inside one group box, in tab order from largest
// to smallest.
constexpr ControlTemplate kPreferencesControls[] = {
    {kNoControlId, K::kGroupBox, "Font size", 7, 7, 78, 80},
    {kFontExtraLarge, K::kRadioButton, "E&xtra large", 14, 19, 64, 10},
    {kFontLarge, K::kRadioButton, "&Large", 14, 32, 64, 10},
    {kFontMedium, K::kRadioButton, "&Medium", 14, 45, 64, 10},
    {kFontSmall, K::kRadioButton, "&Small", 14, 58, 64, 10},
    {kFontExtraSmall, K::kRadioButton, "Ex&tra small", 14, 71, 64, 10},
    {kNoControlId, K::kGroupBox, "Manage Work Group", 92, 7, 190, 80},
    {kWorkGroupStatusLine, K::kText, "", 100, 19, 174, 9},
    {kNoControlId, K::kText, "ID #", 100, 33, 36, 9},
    {kNoControlId, K::kText, "Name", 142, 33, 132, 9},
    {kWorkGroupIdList, K::kDropDownList, "", 100, 43, 36, 13},
    {kWorkGroupName, K::kEdit, "", 142, 43, 132, 13},
    {kWorkGroupAssign, K::kPushButton, "Assign ID #", 100, 66, 60, 14},
    {kWorkGroupDelete, K::kPushButton, "Delete ID #", 166, 66, 60, 14},
    {kReminders, K::kCheckBox, "Startup and shutdown reminders", 7, 93, 275, 10},
    {kIdOk, K::kDefaultPushButton, "&OK", 120, 111, 50, 14},
    {kIdCancel, K::kPushButton, "&Cancel", 176, 111, 50, 14},
    {kPreferencesHelp, K::kPushButton, "&Help", 232, 111, 50, 14},
};

// The long instruction is one static text block, wrapped to 250 units wide over 42 units of
// height.
constexpr ControlTemplate kTransferDriveControls[] = {
    {kNoControlId, K::kText,
     "Select or type in the drive letter of the Transfer Drive you want to use for transferring "
     "files to and from other computers.  This can be a USB stick, a memory card, or any drive "
     "with removable media which can be accessed via a drive letter.",
     7, 7, 250, 42},
    {kTransferDriveBox, K::kDropDownCombo, "", 7, 54, 250, 13},
    {kIdOk, K::kDefaultPushButton, "&OK", 95, 75, 50, 14},
    {kIdCancel, K::kPushButton, "&Cancel", 151, 75, 50, 14},
    {kTransferDriveHelp, K::kPushButton, "&Help", 207, 75, 50, 14},
};

// Has no Cancel button. Closing the box or pressing Escape still acts as kIdCancel.
constexpr ControlTemplate kDatabaseSetControls[] = {
    {kNoControlId, K::kGroupBox, "Compare the next Send with the database of", 7, 7, 170, 54},
    {kDatabaseSetChoices[0], K::kRadioButton, "Set 1", 15, 19, 154, 10},
    {kDatabaseSetChoices[1], K::kRadioButton, "Set 2", 15, 32, 154, 10},
    {kDatabaseSetChoices[2], K::kRadioButton, "Set 3", 15, 45, 154, 10},
    {kIdOk, K::kDefaultPushButton, "&OK", 71, 67, 50, 14},
    {kDatabaseSetHelp, K::kPushButton, "&Help", 127, 67, 50, 14},
};

// OK is the only button.
constexpr ControlTemplate kWorkGroupControls[] = {
    {kWorkGroupSizeText, K::kText, "", 7, 7, 220, 42},
    {kWorkGroupSizeList, K::kDropDownList, "", 7, 54, 40, 13},
    {kIdOk, K::kDefaultPushButton, "OK", 177, 54, 50, 14},
};

// The sizes leave a 7-unit margin past the lowest and rightmost controls. SEND Setup's buttons end
// at 161 + 14 = 175, so the height is 182, and at 250 + 50 = 300, so the width is 307.
constexpr DialogTemplate kTemplates[] = {
    {kSendSetupDialog, "SEND Setup", 307, 182, kSendSetupControls},
    {kReceiveSetupDialog, "RECEIVE Setup", 307, 193, kReceiveSetupControls},
    {kItemDialog, "New / Modify", 264, 60, kItemControls},
    {kPreferencesDialog, "Preferences", 289, 132, kPreferencesControls},
    {kTransferDriveDialog, "Select Transfer Drive", 264, 96, kTransferDriveControls},
    {kDatabaseSetDialog, "Select Database Set", 184, 88, kDatabaseSetControls},
    {kWorkGroupDialog, "Work Group Configuration", 234, 75, kWorkGroupControls},
};

}  // namespace

// A span over the static array, with no copy.
std::span<const DialogTemplate> DialogTemplates() { return kTemplates; }

const DialogTemplate* FindDialogTemplate(int id) {
  // A linear scan that returns the first template with the number.
  for (const DialogTemplate& t : kTemplates) {
    if (t.id == id) return &t;
  }
  return nullptr;
}

const ControlTemplate* FindControl(const DialogTemplate& dialog, int id) {
  // Many group boxes and static texts share kNoControlId, so it never identifies one control and
  // gives null instead of the first of them.
  if (id == kNoControlId) return nullptr;
  for (const ControlTemplate& c : dialog.controls) {
    if (c.id == id) return &c;
  }
  return nullptr;
}

}  // namespace px
