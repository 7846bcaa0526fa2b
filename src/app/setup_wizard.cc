/*
 * Leads a computer through first-run setup as one fixed chain: a greeting or damaged-file warning,
 * the Transfer Drive dialog, Transfer Disk instructions, the Work Group, Preferences, SEND and
 * RECEIVE Setup, then a first scan of the Source Drives. The start-up load result picks the path:
 * 1 skips everything, -1 stops after the dialogs, and any other value runs the whole chain. Each
 * dialog saves or reloads ctx.settings itself, so later steps see what earlier ones kept, and the
 * scan reads the Source Drives that SEND Setup left.
 */
#include "app/setup_wizard.h"

#include <string>

#include "app/configure_work_group_dialog.h"
#include "app/context.h"
#include "app/preferences_dialog.h"
#include "app/setup_dialog.h"
#include "app/transfer_drive_dialog.h"
#include "core/messages.h"
#include "core/status.h"
#include "scan/drive_scan.h"
#include "scan/lister.h"
#include "transfer/send.h"

namespace px {
namespace {

const std::string kName = kProgramName;

// Only 0 gets the thanks line; every other value that reaches here, -1 included, gets the
// damaged-file line. Paragraphs of the message are separated by \r\r.
std::string Greeting(int loadResult) {
  std::string text = loadResult == 0 ? "Thanks for trying " + kName + "!\r\r"
                                     : std::string("The setup file has become corrupted.\r\r");
  return text + kName + " will now guide you through the setup process. " +
         "If you need to change your selections at a later time, you can do so from the Setup "
         "menu. " +
         "Click the \"Help\" button in any setup panel for detailed instructions.\r\r" +
         "Click OK to continue...";
}

std::string DiskInstructions() {
  return "In the next step " + kName + " will ask you to insert your Transfer Disk.\r\r" +
         "If this is the first computer you are setting up for " + kName +
         ": Please label a blank, FORMATTED, disk \"" + kName +
         " Transfer Disk # 1\" and use it as your Transfer Disk.\r\r" +
         "If you are setting up an additional computer for " + kName +
         ": Be sure to use the same disk you used when setting up the previous computer(s).";
}

std::string DatabaseQuestion() {
  return kName + " will now search the Source Drive(s) you have selected and " +
         "build a database of folders and files. " +
         "This may take several minutes. No changes will being made to your files or folders.";
}

std::string ClosingMessage() {
  return "The setup process is complete.\r\rThere are two large icons in the main window. The "
         "next time you open " +
         kName +
         " click the left icon (with green arrow) to Receive Files from the other computer(s) in "
         "your Work Group via the Transfer Disk, or, " +
         "click the right icon (with blue arrow) to Send Files from this computer to the other "
         "computer(s) in your Work Group via the Transfer Disk.\r\r" +
         "To keep your computer files properly synchronized: " +
         "Receive Files each time you begin work on a computer and Send Files each time you "
         "end. " +
         "Take your Transfer Disk(s) with you so they will be available when you begin work on "
         "a different computer.";
}

}  // namespace

WizardResult RunSetupWizard(Context& ctx, DialogLayer& layer) {
  SetStatus(ctx.ui, 'r', "");
  // Stamped before the early return below, so even a computer whose settings loaded carries these
  // values in memory.
  ctx.settings.versionMajorMinor = 10;
  ctx.settings.versionRelease = 3;
  // The dialogs reload the settings on Cancel; what counts is how the start-up load went.
  const int loadResult = ctx.settingsLoadResult;
  // 1 leaves at once, with no message and no dialog.
  if (loadResult == 1) return WizardResult::kDone;

  // A greeting, not an error; only a damaged setup file is one.
  ShowMessage(ctx.ui, Owner::DataPane, loadResult == 0 ? "" : "Error", Greeting(loadResult),
              loadResult == 0 ? "i" : "!", "O", 1);
  // The dialogs run in this order with no way back; each one's OK or Cancel settles ctx.settings
  // before the next one opens.
  ShowTransferDriveDialog(ctx, layer);
  ShowMessage(ctx.ui, Owner::MainWindow, "", DiskInstructions(), "!", "O", 1);
  ConfigureWorkGroup(ctx, layer);
  ShowPreferences(ctx, layer);
  ShowSendSetup(ctx, layer);
  ShowReceiveSetup(ctx, layer);
  // A computer that only lost its settings file keeps its database.
  if (loadResult == -1) return WizardResult::kDone;

  // Any answer but the first button (OK) leads to the exit question. No comes back here and asks
  // the database question again; Yes leaves with kExit and no scan.
  while (ShowMessage(ctx.ui, Owner::DataPane, "", DatabaseQuestion(), "i", "OC", 1) != 1) {
    const std::string question =
        "The setup process is not complete. Are you sure you want to exit " + kName + "?";
    if (ShowMessage(ctx.ui, Owner::MainWindow, "", question, "?", "YN", 2) == 1) {
      return WizardResult::kExit;
    }
  }
  // The whole fixed-width Source Drives field goes to the scan, trailing blanks included, as SEND
  // Setup left it.
  ScanSourceDrives(ScanSetupOf(ctx),
                   std::string_view(ctx.settings.sourceDrives, sizeof ctx.settings.sourceDrives),
                   ctx.programFolder, kListCapBytes);
  ShowMessage(ctx.ui, Owner::DataPane, "", ClosingMessage(), "i", "O", 1);
  return WizardResult::kDone;
}

}  // namespace px
