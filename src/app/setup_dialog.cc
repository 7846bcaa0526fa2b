#include "app/setup_dialog.h"

#include <cstring>
#include <span>

#include "app/context.h"
#include "app/dialog_layer.h"
#include "app/list_editor.h"
#include "core/text.h"
#include "lists/exclusions.h"
#include "platform/desktop.h"
#include "platform/drives.h"
#include "platform/files.h"
#include "resources/dialogs.h"
#include "settings/settings.h"

namespace px {
namespace {

struct OptionBox {
  int id;
  Flag Settings::*field;
};

constexpr OptionBox kSendOptions[] = {
    {kSendReviewList, &Settings::sendReviewList},
    {kSendAllowFileDeletion, &Settings::sendAllowFileDeletion},
    {kSendAllowFolderDeletion, &Settings::sendAllowFolderDeletion},
};

constexpr OptionBox kReceiveOptions[] = {
    {kRecvAllowFileDeletion, &Settings::recvAllowFileDeletion},
    {kRecvWarnFileDeletion, &Settings::recvWarnFileDeletion},
    {kRecvAllowFolderDeletion, &Settings::recvAllowFolderDeletion},
    {kRecvWarnFolderDeletion, &Settings::recvWarnFolderDeletion},
    {kRecvWarnNewer, &Settings::recvWarnNewer},
    {kRecvUpdatedToRecycleBin, &Settings::recvUpdatedToRecycleBin},
    {kRecvDeletedToRecycleBin, &Settings::recvDeletedToRecycleBin},
};

// The list box and the five editing buttons of one dialog, with their operation letters.
struct ListControls {
  int list;
  int buttons[5];
};
constexpr char kOperations[5] = {'N', 'M', 'T', 'C', 'P'};
constexpr ListControls kSendList_{kSendList,
                                  {kSendNew, kSendModify, kSendCut, kSendCopy, kSendPaste}};
constexpr ListControls kReceiveList_{
    kReceiveList, {kReceiveNew, kReceiveModify, kReceiveCut, kReceiveCopy, kReceivePaste}};

struct SetupDialog {
  int templateId;
  int helpId;
  int helpTopic;
  std::string_view listFile;
  std::span<const OptionBox> options;
  ListControls listControls;
  bool driveBoxes;
};

bool DriveQualifies(const DriveTable& table, int i) {
  if (table.driveLetters[i] == ' ') return false;
  const char type = table.driveTypes[i];
  if (type == 'N' || table.driveCount <= 24) return true;
  return type == 'F';  // too many drives for the boxes: removable and other drives give way
}

bool InSourceDrives(const Settings& s, char letter) {
  for (char c : s.sourceDrives) {
    if (UpperAZ(c) == letter) return true;
  }
  return false;
}

// "C:  /home/ann": a letter with the folder it stands for now, so that a person picks places,
// not letters. A removable letter with nothing mounted says so.
std::string LetterAndPlace(const Context& ctx, char letter) {
  std::string text{letter, ':'};
  const Drive& drive = ctx.files->Drives()[letter];
  if (drive.type == ' ') return text;
  std::string place = DriveRoot(ctx.files->Drives(), letter, ctx.files->Env());
  if (place.empty() && drive.root == kRemovableMedium) place = "(no removable medium)";
  return place.empty() ? text : text + "  " + DisplayText(place);
}

// The Receive list maps folders by letter: the letters of this computer and their places.
void ShowDrivePlaces(Context& ctx, Dialog& d) {
  std::string text;
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    if (ctx.files->Drives()[letter].type == ' ') continue;
    if (!text.empty()) text += "    ";
    text += LetterAndPlace(ctx, letter);
  }
  d.SetText(kReceiveDrivePlaces, text);
}

void FillDriveBoxes(Context& ctx, Dialog& d) {
  const DriveTable& table = ctx.driveTable;
  int drive = 0;
  for (int box : kSendDriveBoxes) {
    while (drive < 26 && !DriveQualifies(table, drive)) ++drive;
    if (drive == 26) {
      d.SetText(box, "");
      d.SetChecked(box, false);
      d.Enable(box, false);
      continue;
    }
    const char letter = table.driveLetters[drive++];
    d.SetText(box, LetterAndPlace(ctx, letter));
    d.SetChecked(box, InSourceDrives(ctx.settings, letter));
    // The Transfer Drive can never be a Source Drive.
    d.Enable(box, letter != UpperAZ(ctx.settings.transferDrive));
  }
}

void RebuildSourceDrives(Context& ctx, Dialog& d) {
  char* drives = ctx.settings.sourceDrives;
  std::memset(drives, ' ', sizeof ctx.settings.sourceDrives);
  size_t used = 0;
  for (int box : kSendDriveBoxes) {
    if (!d.IsChecked(box)) continue;
    const std::string caption = d.Text(box);
    if (!caption.empty()) drives[used++] = caption[0];
  }
}

void RunSetupDialog(Context& ctx, DialogLayer& layer, const SetupDialog& setup) {
  const std::string path = ProgramFile(ctx, setup.listFile);
  // A missing list shows the default rules; they are written at once, also when the dialog is
  // cancelled, so that the list shown is the list the next Send or Receive uses (it would make
  // an empty one).
  const bool missing = !FileExists(*ctx.files, path);
  ListItems items = LoadListFile(ctx, path);
  if (missing) SaveListFile(ctx, path, items);
  const ListControls& lc = setup.listControls;

  DialogProcedure procedure;
  procedure.init = [&](Dialog& d) {
    for (const OptionBox& o : setup.options) d.SetChecked(o.id, IsSet(ctx.settings.*o.field));
    if (setup.driveBoxes) FillDriveBoxes(ctx, d);
    if (!setup.driveBoxes) ShowDrivePlaces(ctx, d);
    FillListBox(d, lc.list, items);
    if (!items.readable) {
      // The list could not be read: editing it would save a list the user never saw.
      d.Enable(lc.list, false);
      for (int button : lc.buttons) d.Enable(button, false);
    }
  };
  procedure.action = [&](Dialog& d, int id, ControlEvent event) {
    if (event != ControlEvent::kClicked) return;
    if (id == kIdOk) {
      SaveSettings(*ctx.files, ctx.ui, ctx.programFolder, ctx.settings);
      SaveListFile(ctx, path, items);
      d.End(kIdOk);
      return;
    }
    if (id == kIdCancel) {
      LoadSettings(*ctx.files, ctx.ui, ctx.programFolder, &ctx.settings, &ctx.driveTable);
      d.End(kIdCancel);
      return;
    }
    if (id == setup.helpId) return layer.ShowHelp(setup.helpTopic);
    for (const OptionBox& o : setup.options) {
      if (id == o.id) ctx.settings.*o.field = d.IsChecked(id) ? kTrue : kFalse;
    }
    for (int i = 0; i < 5; ++i) {
      if (id == lc.buttons[i]) EditListItem(ctx, layer, d, lc.list, kOperations[i], items);
    }
    if (setup.driveBoxes) {
      for (int box : kSendDriveBoxes) {
        if (id == box) RebuildSourceDrives(ctx, d);
      }
    }
  };
  layer.RunDialog(setup.templateId, procedure);
}

}  // namespace

void ShowSendSetup(Context& ctx, DialogLayer& layer) {
  RunSetupDialog(ctx, layer,
                 {kSendSetupDialog, kSendSetupHelp, kSendSetupHelpTopic, kSendListFile,
                  kSendOptions, kSendList_, true});
}

void ShowReceiveSetup(Context& ctx, DialogLayer& layer) {
  RunSetupDialog(ctx, layer,
                 {kReceiveSetupDialog, kReceiveSetupHelp, kReceiveSetupHelpTopic, kReceiveListFile,
                  kReceiveOptions, kReceiveList_, false});
}

}  // namespace px
