// The dialog templates of the desktop program, as data: for each dialog its number, caption and
// size, and its controls with their ids, kinds, texts and positions. Positions and sizes are in
// dialog units, as in a Windows resource script: a horizontal unit is a quarter of the dialog
// font's average character width, a vertical unit an eighth of its height, so a dialog grows
// with its font and text keeps fitting. The controls are listed in tab order, which follows the
// layout (top to bottom, left to right); the first push button marked default is the default.
//
// The engine's dialog procedures refer to the controls by the ids below; the dialog layer
// (app/dialog_layer.h) builds a dialog from its template number.
#pragma once
#include <span>

namespace px {

enum class ControlKind {
  kPushButton,
  kDefaultPushButton,
  kCheckBox,
  kRadioButton,
  kGroupBox,
  kText,          // a static text line or block, wrapped to its width
  kEdit,          // one line of text
  kListBox,       // rows of text, one selection, a horizontal scroll extent
  kDropDownList,  // a list to pick from, no typing
  kDropDownCombo  // an edit field with a list
};

constexpr int kNoControlId = -1;  // static texts and group boxes that nothing refers to

struct ControlTemplate {
  int id;
  ControlKind kind;
  const char* text;
  int x, y, width, height;  // dialog units
  bool disabled = false;
};

struct DialogTemplate {
  int id;
  const char* caption;
  int width, height;  // dialog units, client area
  std::span<const ControlTemplate> controls;
};

// Every template, and the one with number `id` (null when there is none).
std::span<const DialogTemplate> DialogTemplates();
const DialogTemplate* FindDialogTemplate(int id);
// The control `id` of a template (null when the template has none).
const ControlTemplate* FindControl(const DialogTemplate& dialog, int id);

// Buttons every dialog shares. Closing a dialog with its close box or Escape acts as a click on
// kIdCancel, also in a dialog that has no such button.
constexpr int kIdOk = 1;
constexpr int kIdCancel = 2;

// SEND Setup.
constexpr int kSendSetupDialog = 113;
constexpr int kSendSetupHelp = 1011;
constexpr int kSendDriveBoxes[24] = {1012, 1013, 1014, 1015, 1016, 1017, 1018, 1019,
                                     1020, 1021, 1022, 1039, 1023, 1024, 1025, 1026,
                                     1027, 1028, 1029, 1030, 1031, 1032, 1033, 1040};
constexpr int kSendReviewList = 1034;
constexpr int kSendAllowFileDeletion = 1035;
constexpr int kSendAllowFolderDeletion = 1036;
constexpr int kSendList = 1043;
constexpr int kSendNew = 1038;
constexpr int kSendModify = 1041;
constexpr int kSendCut = 1042;
constexpr int kSendCopy = 1045;
constexpr int kSendPaste = 1044;

// RECEIVE Setup.
constexpr int kReceiveSetupDialog = 115;
constexpr int kReceiveSetupHelp = 1048;
constexpr int kRecvAllowFileDeletion = 1110;
constexpr int kRecvWarnFileDeletion = 1051;
constexpr int kRecvAllowFolderDeletion = 1111;
constexpr int kRecvWarnFolderDeletion = 1052;
constexpr int kRecvWarnNewer = 1050;
constexpr int kRecvUpdatedToRecycleBin = 1053;
constexpr int kRecvDeletedToRecycleBin = 1054;
constexpr int kReceiveList = 1097;
constexpr int kReceiveNew = 1079;
constexpr int kReceiveModify = 1080;
constexpr int kReceiveCut = 1081;
constexpr int kReceiveCopy = 1082;
constexpr int kReceivePaste = 1083;
// The letters of this computer with their folders, for the mappings of the list.
constexpr int kReceiveDrivePlaces = 1121;

// New / Modify, the line editor of both Setup dialogs.
constexpr int kItemDialog = 117;
constexpr int kItemPrompt = 1078;
constexpr int kItemEdit = 1077;

// Preferences.
constexpr int kPreferencesDialog = 118;
constexpr int kPreferencesHelp = 1094;
constexpr int kFontExtraLarge = 1092;
constexpr int kFontLarge = 1086;
constexpr int kFontMedium = 1087;
constexpr int kFontSmall = 1088;
constexpr int kFontExtraSmall = 1093;
constexpr int kWorkGroupStatusLine = 1108;
constexpr int kWorkGroupIdList = 1107;
constexpr int kWorkGroupName = 1089;
constexpr int kWorkGroupAssign = 1109;
constexpr int kWorkGroupDelete = 1110;
constexpr int kReminders = 1098;
constexpr int kSendHiddenFiles = 1120;

// Select Transfer Drive.
constexpr int kTransferDriveDialog = 119;
constexpr int kTransferDriveHelp = 3;
constexpr int kTransferDriveBox = 1091;

// Select Database Set.
constexpr int kDatabaseSetDialog = 148;
constexpr int kDatabaseSetHelp = 1099;
constexpr int kDatabaseSetChoices[3] = {1100, 1101, 1102};

// Work Group Configuration.
constexpr int kWorkGroupDialog = 154;
constexpr int kWorkGroupSizeList = 1112;
constexpr int kWorkGroupSizeText = 1113;

}  // namespace px
