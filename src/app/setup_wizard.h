// The first-run setup wizard: a computer without usable settings is led through every setting
// once (Transfer Drive, Work Group size, Preferences, SEND and RECEIVE Setup) and then builds the
// first database of its Source Drives. A chain of message boxes and the ordinary setup dialogs;
// on a computer whose settings were read it only stamps the version into the settings.
#pragma once

namespace px {

struct Context;
class DialogLayer;

enum class WizardResult {
  kDone,  // go on as usual
  kExit,  // the user chose to leave the unfinished setup: close the main window
};

// Called once per run, at the first complete paint of the main window, before the command-line
// switch is looked at. Decided by ctx.settingsLoadResult as it was at start-up.
WizardResult RunSetupWizard(Context& ctx, DialogLayer& layer);

}  // namespace px
