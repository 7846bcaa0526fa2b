// The SEND Setup and RECEIVE Setup dialogs: what this computer sends (the Source Drives, three
// options and the Send list "TXexcl.dat") and how it receives (seven options and the Receive
// list "RXexcl.dat"). Every change is made in ctx.settings and in the list held by the dialog at
// once; OK saves the settings and the list, Cancel (or the close box) reloads the settings and
// leaves the list file as it was.
#pragma once

namespace px {

struct Context;
class DialogLayer;

void ShowSendSetup(Context& ctx, DialogLayer& layer);
void ShowReceiveSetup(Context& ctx, DialogLayer& layer);

// Help topics of the two dialogs.
constexpr int kSendSetupHelpTopic = 103;
constexpr int kReceiveSetupHelpTopic = 104;

}  // namespace px
