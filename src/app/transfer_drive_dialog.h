// The Select Transfer Drive dialog: the drive in which the Transfer Disks go. The list offers
// this computer's removable and CD-ROM drives with what each letter is bound to; any letter may
// be typed. The choice takes effect in ctx.settings at every change of the text (and leaves the
// Source Drives, since a drive is never both); OK saves the settings, Cancel reloads them.
#pragma once
#include <string>
#include <vector>

namespace px {

struct Context;
class DialogLayer;

constexpr int kTransferDriveHelpTopic = 101;

void ShowTransferDriveDialog(Context& ctx, DialogLayer& layer);

// The rows of the list, one per drive of type R or C from A to Z: "A: [Removable media]" or
// "D: [CD-ROM drive]", followed by the folder the letter is bound to, or for the removable
// binding by what it stands for and the medium mounted now.
std::vector<std::string> TransferDriveRows(const Context& ctx);

// A change of the drive box's text: the first letter among its first 16 characters becomes the
// Transfer Drive (upper-cased) and leaves the Source Drives; text without a letter changes
// nothing.
void TransferDriveTextChanged(Context& ctx, std::string_view text);

}  // namespace px
