/*
 * Builds the Select Transfer Drive list from the drive table and the drive map, and applies each
 * edit of the drive box straight to ctx.settings. ShowTransferDriveDialog wires TransferDriveRows
 * into the dialog's init and TransferDriveTextChanged into its action, so the settings change
 * while the dialog is still open. OK writes them out; Cancel reloads both the settings and the
 * drive table from file, which undoes those edits.
 */
#include "app/transfer_drive_dialog.h"

#include <cstring>

#include "app/context.h"
#include "app/dialog_layer.h"
#include "core/text.h"
#include "platform/drives.h"
#include "resources/dialogs.h"
#include "settings/settings.h"

namespace px {

std::vector<std::string> TransferDriveRows(const Context& ctx) {
  std::vector<std::string> rows;
  const DriveTable& table = ctx.driveTable;
  // The table has 26 entries; blank letters are skipped, and so is every type other than R and C.
  for (int i = 0; i < 26; ++i) {
    const char letter = table.driveLetters[i];
    const char type = table.driveTypes[i];
    if (letter == ' ' || (type != 'R' && type != 'C')) continue;
    std::string row(1, letter);
    row += type == 'R' ? ": [Removable media]" : ": [CD-ROM drive]";
    const Drive& drive = ctx.files->Drives()[letter];
    if (drive.root == kRemovableMedium) {
      // The letter follows whatever stick or card is plugged in, not one folder.
      const std::string now = DriveRoot(ctx.files->Drives(), letter, ctx.files->Env());
      row += "  any removable medium mounted now (";
      row += now.empty() ? std::string("none is mounted") : now;
      row += ")";
    } else if (!drive.root.empty()) {
      row += "  " + drive.root;
    }
    rows.push_back(std::move(row));
  }
  return rows;
}

void TransferDriveTextChanged(Context& ctx, std::string_view text) {
  Settings& s = ctx.settings;
  const std::string_view head = text.substr(0, 16);
  size_t at = 0;
  while (at < head.size() && !(UpperAZ(head[at]) >= 'A' && UpperAZ(head[at]) <= 'Z')) ++at;
  if (at == head.size()) return;
  s.transferDrive = UpperAZ(head[at]);
  // The Source Drives stay packed from the left without the Transfer Drive.
  char kept[sizeof s.sourceDrives];
  std::memset(kept, ' ', sizeof kept);
  // Every other entry, blanks included, keeps its order, and the freed places fill with blanks at
  // the end: "CEF " with Transfer Drive E becomes "CF  ". The comparison upper-cases, so a
  // lower-case entry for the drive goes too.
  size_t used = 0;
  for (char c : s.sourceDrives) {
    if (UpperAZ(c) != s.transferDrive) kept[used++] = c;
  }
  std::memcpy(s.sourceDrives, kept, sizeof kept);
}

void ShowTransferDriveDialog(Context& ctx, DialogLayer& layer) {
  DialogProcedure procedure;
  procedure.init = [&](Dialog& d) {
    d.SetRows(kTransferDriveBox, TransferDriveRows(ctx));
    d.SetText(kTransferDriveBox, std::string(1, ctx.settings.transferDrive) + ":");
  };
  procedure.action = [&](Dialog& d, int id, ControlEvent event) {
    // Any event on the box, not only a click, re-reads its text.
    if (id == kTransferDriveBox) {
      TransferDriveTextChanged(ctx, d.Text(kTransferDriveBox));
    } else if (id == kTransferDriveHelp) {
      layer.ShowHelp(kTransferDriveHelpTopic);
    } else if (id == kIdOk && event == ControlEvent::kClicked) {
      SaveSettings(*ctx.files, ctx.ui, ctx.programFolder, ctx.settings);
      d.End(kIdOk);
    } else if (id == kIdCancel) {
      LoadSettings(*ctx.files, ctx.ui, ctx.programFolder, &ctx.settings, &ctx.driveTable);
      d.End(kIdCancel);
    }
  };
  layer.RunDialog(kTransferDriveDialog, procedure);
}

}  // namespace px
