/*
 * Turns the desktop's events into decisions for the main window. It covers the layout arithmetic
 * of the window and its three panes, mouse routing that returns a MouseOutcome for the desktop to
 * carry out, painters that draw each pane from MainWindowState and the Context, and command
 * runners that return a CommandOutcome. ViewMode is the shared state: StartSend, StartReceive and
 * RunContinueSend set it through SetView, while the router, the painters and CloseQuestion read
 * it. commandRunning drops a command that arrives while another runs. Each runner catches
 * ProgramExit and hands its code to the desktop.
 */
#include "app/main_window.h"

#include <algorithm>

#include "app/configure_work_group_dialog.h"
#include "app/context.h"
#include "app/database_set_dialog.h"
#include "app/dialog_layer.h"
#include "app/preferences_dialog.h"
#include "app/setup_dialog.h"
#include "app/setup_wizard.h"
#include "app/transfer_drive_dialog.h"
#include "core/messages.h"
#include "core/status.h"
#include "core/text.h"
#include "receive/receive_files.h"
#include "receive/verify_set.h"
#include "settings/settings.h"
#include "transfer/send.h"
#include "transfer/send_estimate.h"

namespace px {
namespace {

constexpr char kPromptText[] = "After reviewing list, click arrow to send files.";
constexpr char kVersionText[] = "Paxtrel version 1.0.03";
constexpr char kCheckVersionText[] = "Click OK to check the latest version release of Paxtrel at ";

// True only while an activity runs and the list is marked shown. The title and data painters use
// this test, while RouteMouse and RefusedDuringReview look at listShown alone.
bool ListOnScreen(const MainWindowState& w) {
  return w.view.listShown == 'd' && w.view.activity != ' ';
}

// Changes what the window shows and repaints the panes.
void SetView(Context& ctx, MainWindowState& w, char activity, char listShown) {
  w.view = {activity, listShown};
  // Without a desktop only the state changes.
  if (ctx.ui.desktop != nullptr) ctx.ui.desktop->RepaintPanes();
}

// The first half of Send Files: the compare, and the list shown for review when the settings ask
// for one (the arrow of the status line then runs the second half). Without a review the Send
// has gone on to its end inside SendFiles.
void StartSend(Context& ctx, MainWindowState& w) {
  SetView(ctx, w, 's', ' ');
  // The list's position is reset and the list shown only when the compare stops for review;
  // otherwise the view goes straight back to idle.
  if (SendFiles(SendRunOf(ctx)) == SendStage::AwaitingReview) {
    // The items are sorted and the estimate beside the prompt is counted here, and counted again
    // after each item command in RunCommand.
    SortItemsNaturally(ctx.actionItems);
    w.reviewEstimate = SendEstimateShortText(
        CountSendEstimate(*ctx.files, ctx.settings.transferDrive, ctx.actionItems));
    // A new list opens at its first row, unshifted, whatever the last one showed.
    w.list.topRow = 1;
    w.list.horizontalOffset = 0;
    w.list.selectionAnchor = 1;
    SetView(ctx, w, 's', 'd');
    return;
  }
  SetView(ctx, w, ' ', ' ');
}

void StartReceive(Context& ctx, MainWindowState& w) {
  // Receive has no review stage: the activity shows 'r' for the whole run and goes back to idle
  // when ReceiveFiles returns.
  SetView(ctx, w, 'r', ' ');
  ReceiveFiles(ReceiveSetupOf(ctx));
  SetView(ctx, w, ' ', ' ');
}

// The dialogs of the Setup menu and the Database command run over the desktop's dialog layer.
// A word a dialog's work left on the status line ("Backing up file lists for drive S") is gone
// once the dialog is.
struct StatusAfterDialog {
  // The status text and mode are recorded when the object is built. The destructor clears the line
  // (mode 'r', no text) only when either has changed, so a word set before the dialog stays if the
  // dialog left the line alone.
  explicit StatusAfterDialog(UserInterface& u) : ui(u), text(u.status.text), mode(u.status.mode) {}
  ~StatusAfterDialog() {
    if (ui.status.mode != mode || ui.status.text != text) SetStatus(ui, 'r', "");
  }
  UserInterface& ui;
  std::string text;
  char mode;
};

void RunDialogCommand(Context& ctx, MainWindowState& w, int command) {
  // Without a dialog layer the Setup and Database commands do nothing.
  if (w.dialogs == nullptr) return;
  StatusAfterDialog status(ctx.ui);
  DialogLayer& layer = *w.dialogs;
  switch (command) {
    case kCommandTransferDrive:
      ShowTransferDriveDialog(ctx, layer);
      break;
    case kCommandPreferences:
      ShowPreferences(ctx, layer);
      break;
    case kCommandWorkGroup:
      ChangeWorkGroupSize(ctx, layer);
      break;
    case kCommandSendSetup:
      ShowSendSetup(ctx, layer);
      break;
    case kCommandReceiveSetup:
      ShowReceiveSetup(ctx, layer);
      break;
    case kCommandDatabase:
      SelectDatabaseSet(ctx, layer);
      break;
    default:
      break;
  }
}

// Forgets the label: the pointer left the pictures or clicked one.
void DropHover(HoverState& hover, MouseOutcome& out) {
  hover.icon = 0;
  if (hover.timerRunning) {
    out.killTimer = true;
    hover.timerRunning = false;
  }
  // The repaint rectangle is the label's old place, so the desktop erases it; the timer is stopped
  // only if it was running.
  out.repaint = hover.rect;
  hover.rect = {};
}

MouseOutcome RouteIdleDataPane(HoverState& hover, MouseAction action, int x, int y) {
  MouseOutcome out;
  const int picture = PictureAt(x, y);
  // A right press on the idle screen does nothing, and so does a left press outside both pictures.
  // A left press on a picture drops the label and asks the desktop to run Receive Files for
  // picture 1 or Send Files for picture 2.
  if (action == MouseAction::kRightDown) return out;
  if (action == MouseAction::kLeftDown) {
    if (picture == 0) return out;
    out.cursor = CursorShape::kArrow;
    DropHover(hover, out);
    out.command = picture == 1 ? kCommandReceiveFiles : kCommandSendFiles;
    return out;
  }
  // Only moves record the pointer; HoverTimerFired places the label from this position.
  hover.lastX = x;
  hover.lastY = y;
  if (picture == 0) {
    out.cursor = CursorShape::kArrow;
    if (hover.icon != 0) DropHover(hover, out);
    return out;
  }
  out.cursor = CursorShape::kHand;
  // Moving within the same picture keeps the label and its timer. Moving onto the other picture
  // drops the old label and starts the timer again if it had stopped.
  if (hover.icon == picture) return out;
  if (hover.icon != 0) DropHover(hover, out);
  if (!hover.timerRunning) {
    out.startTimer = true;
    hover.timerRunning = true;
  }
  hover.icon = picture;
  return out;
}

MouseOutcome RouteStatusPane(MainWindowState& w, MouseAction action, int x) {
  MouseOutcome out;
  // The arrow spans kArrowX through kArrowX + arrowWidth, both edges included.
  const bool inArrow = x >= kArrowX && x <= kArrowX + w.display.arrowWidth;
  if (action == MouseAction::kMove) {
    out.cursor = inArrow ? CursorShape::kHand : CursorShape::kArrow;
    if (!inArrow && w.hover.timerRunning) {
      out.killTimer = true;
      w.hover.timerRunning = false;
    }
    return out;
  }
  if (action == MouseAction::kLeftDown && inArrow) {
    out.cursor = CursorShape::kArrow;
    // A press on the arrow continues only while Send is the running activity.
    out.continueSend = w.view.activity == 's';
  }
  return out;
}

// Why Send or Receive cannot start now: a list waits for review. Releasing it behind the user's
// back would throw away his review, so the command is refused with a word on the status line.
bool RefusedDuringReview(Context& ctx, const MainWindowState& w, int command) {
  // Only a shown list refuses. The status line then gets mode 'm' with the message for the command
  // that was tried.
  if (w.view.listShown != 'd') return false;
  SetStatus(ctx.ui, 'm',
            command == kCommandSendFiles
                ? "Send Files is waiting for this list: click the arrow to send files."
                : "Receive Files must wait: click the arrow to send this list first.");
  return true;
}

}  // namespace

int MainFontHeight(int firstHeight, int settingsLoadResult, const Settings& settings) {
  // The settings' divisor counts only when the load result is 1.
  const int divisor =
      settingsLoadResult == 1 ? EffectiveFontDivisor(settings) : kFontDivisorDefault;
  return firstHeight / divisor;
}

WindowGeometry FirstWindowGeometry(int screenWidth, int screenHeight) {
  WindowGeometry g;
  // Example: a 1920 by 1080 screen gives a 1280 by 720 window placed at 320, 180.
  g.width = 2 * screenWidth / 3;
  g.x = (screenWidth - g.width) / 2;
  g.height = 2 * screenHeight / 3;
  g.y = (screenHeight - g.height) / 2;
  return g;
}

int FinalWindowHeight(int firstHeight, int lineHeight, int frameHeight, int paneFrame) {
  // Without a line height the first height is kept.
  if (lineHeight <= 0) return firstHeight;
  const int barHeight = lineHeight + paneFrame;
  // fixed counts the title and status bars, the window frame and the data pane's frame. Example:
  // firstHeight 600, lineHeight 20, frameHeight 40 and paneFrame 4 give barHeight 24, fixed 92, 25
  // lines and a height of 592.
  const int fixed = 2 * barHeight + frameHeight + paneFrame;
  // A screen too small for one line still gets one.
  const int lines = std::max(1, (firstHeight - fixed) / lineHeight);
  return lines * lineHeight + fixed;
}

PaneLayout LayoutPanes(int clientWidth, int clientHeight, int barHeight) {
  PaneLayout p;
  p.title = {0, 0, clientWidth, barHeight};
  // The data pane takes what the two bars leave, and the status bar ends at the client area's
  // bottom edge.
  p.data = {0, barHeight, clientWidth, clientHeight - 2 * barHeight};
  p.status = {0, clientHeight - barHeight, clientWidth, barHeight};
  return p;
}

int PictureAt(int x, int y) {
  if (kReceivePictureRect.Contains(x, y)) return 1;
  if (kSendPictureRect.Contains(x, y)) return 2;
  return 0;
}

MouseOutcome RouteMouse(MainWindowState& w, Pane pane, MouseAction action, int x, int y) {
  if (pane == Pane::kData) {
    // While the list is shown, every press in the data pane goes to the list's click handler and
    // moves do nothing here. During an activity without a list the data pane ignores the mouse.
    if (w.view.listShown == 'd') {
      MouseOutcome out;
      out.listClick = action != MouseAction::kMove;
      return out;
    }
    if (w.view.activity == ' ') return RouteIdleDataPane(w.hover, action, x, y);
    return {};
  }
  // The status pane reacts only while the list is shown; the title pane never reacts.
  if (pane == Pane::kStatus && w.view.listShown == 'd') {
    return RouteStatusPane(w, action, x);
  }
  return {};
}

Rect HoverTimerFired(MainWindowState& w) {
  HoverState& hover = w.hover;
  hover.timerRunning = false;  // the desktop's hover timer fires once
  // The label goes kLabelBelowPointer below the last position recorded by a move, with the width
  // of that picture's label.
  if (hover.icon != 1 && hover.icon != 2) return {};
  const int width = hover.icon == 1 ? kReceiveLabelWidth : kSendLabelWidth;
  hover.rect = {hover.lastX, hover.lastY + kLabelBelowPointer, width, kLabelHeight};
  return hover.rect;
}

bool ResizeClient(MainWindowState& w, int clientWidth, int clientHeight) {
  Display& d = w.display;
  // An unchanged size lets the caller skip moving and repainting the panes.
  if (clientWidth == d.clientWidth && clientHeight == d.clientHeight) return false;
  d.clientWidth = clientWidth;
  d.clientHeight = clientHeight;
  // Example: client height 500, barHeight 24 and lineHeight 20 give 476 / 20 + 1 = 24 lines.
  if (d.lineHeight > 0) d.visibleLines = (clientHeight - d.barHeight) / d.lineHeight + 1;
  return true;
}

void LayoutList(MainWindowState& w, int dataWidth, int dataHeight, Canvas& measure) {
  // Without a line height the page size and columns keep their old values.
  if (w.display.lineHeight <= 0) return;
  w.list.pageRows = dataHeight / w.display.lineHeight;
  w.list.columns = LayoutColumns(dataWidth, measure);
}

void PaintTitlePane(Context& ctx, MainWindowState& w, Canvas& canvas, int width) {
  if (w.display.visibleLines <= 0) return;
  // The list header needs the items loaded; otherwise the title pane is one grey line.
  if (ListOnScreen(w) && ctx.actionItems.loaded) {
    PaintListHeader(ctx.actionItems, w.list, canvas, width, w.display.lineHeight);
    return;
  }
  canvas.FillRect({0, 0, width, w.display.lineHeight}, kGrey);
}

void PaintDataPane(Context& ctx, MainWindowState& w, Canvas& canvas, int width, int height) {
  const Display& d = w.display;
  if (d.visibleLines <= 0) return;
  if (ListOnScreen(w)) {
    PaintListRows(ctx.actionItems, w.list, canvas, width, d.lineHeight, d.visibleLines);
    return;
  }
  // The white fill reaches at least visibleLines + 1 lines down, even when the pane is shorter.
  canvas.FillRect({0, 0, width, std::max(height, (d.visibleLines + 1) * d.lineHeight)}, kWhite);
  // The pictures and the label show only on the idle screen.
  if (w.view.activity != ' ') return;
  canvas.DrawPicture(Picture::kReceivePicture, kReceivePictureRect);
  canvas.DrawPicture(Picture::kSendPicture, kSendPictureRect);
  // The label shows once its timer has placed it.
  const HoverState& hover = w.hover;
  if (hover.timerRunning || hover.rect.Empty()) return;
  if (hover.icon == 1) canvas.DrawPicture(Picture::kReceiveLabel, hover.rect);
  if (hover.icon == 2) canvas.DrawPicture(Picture::kSendLabel, hover.rect);
}

void PaintStatusPane(Context& ctx, MainWindowState& w, Canvas& canvas, int width) {
  const Display& d = w.display;
  if (d.visibleLines <= 0) return;
  const StatusLine& status = ctx.ui.status;
  canvas.FillRect({0, 0, width, d.lineHeight}, kGrey);
  const bool reviewing = w.view.listShown == 'd' && w.view.activity == 's';
  // Text after the arrow starts half a line past the arrow's right edge.
  const int textX = kArrowX + d.arrowWidth + d.lineHeight / 2;
  // The counter of running work, or the report of the work that ended, at the right end (left
  // of the desktop's Cancel button while work runs); the message keeps the rest.
  const Progress& progress = status.progress;
  // While work runs, the Cancel button's width is kept free at the right.
  const int right = width - (progress.active ? d.cancelWidth : 0);
  std::string counter;
  if (progress.active) {
    counter = ProgressText(progress, SteadyMilliseconds());
  } else if (w.view.activity == ' ') {
    // A finished work's report shows only once the view is idle again.
    counter = progress.report;
  }
  int textRight = right;
  if (!counter.empty()) {
    const int gap = d.lineHeight;
    // While work runs its counter comes first; afterwards the message ("FINISHED. Please remove
    // your Transfer Disk") does, and the report takes the rest (at least two fifths).
    const int share = progress.active ? right * 6 / 10 : right * 2 / 5;
    const int messageWidth = status.mode == 'm' ? canvas.TextWidth(TrimRight(status.text)) : 0;
    // The counter gets its share, or more when the message leaves room. Example: right 1000, gap
    // 20 and a 200-pixel message while work runs give max(600, 780) = 780 pixels for the counter.
    counter = FitText(canvas, counter, std::max(share, right - gap - messageWidth));
    const int counterX = right - canvas.TextWidth(counter);
    canvas.DrawText(counterX, 0, counter, kDarkRed, kGrey);
    // The message is then fitted into what remains to the counter's left, less the gap.
    textRight = counterX - gap;
  }
  if (status.mode == 'm') {
    // A word said during the review keeps the arrow beside it, so the way on stays visible.
    if (reviewing)
      canvas.DrawPicture(Picture::kSendArrow, {kArrowX, 0, d.arrowWidth, d.lineHeight});
    // Without a review the message starts at the left edge.
    const int x = reviewing ? textX : 0;
    canvas.DrawText(x, 0, FitText(canvas, TrimRight(status.text), textRight - x), kDarkRed, kGrey);
  } else if (status.mode == 'x' && reviewing) {
    // Mode 'x' during the review shows the prompt, followed by the send estimate after two blanks
    // when there is one.
    canvas.DrawPicture(Picture::kSendArrow, {kArrowX, 0, d.arrowWidth, d.lineHeight});
    const std::string prompt =
        w.reviewEstimate.empty() ? kPromptText : kPromptText + ("  " + w.reviewEstimate);
    canvas.DrawText(textX, 0, FitText(canvas, prompt, textRight - textX), kDarkRed, kGrey);
  }
  // The old count of the scan would cover the counter of running work, which counts the same.
  if (!progress.active && status.counterText.find_first_not_of(' ') != std::string::npos) {
    // Drawn last, at the right end, and only when counterText holds something other than blanks.
    const int x = width - d.counterWidth;
    canvas.FillRect({x, 0, d.counterWidth, d.lineHeight}, kGrey);
    canvas.DrawText(x, 0, status.counterText, kDarkRed, kGrey);
  }
}

bool NotePanePainted(MainWindowState& w, Pane pane) {
  // Every paint is recorded, but true comes back once: on the paint that completes all three
  // panes. startupDone stops later paints from returning true again.
  w.panePainted[size_t(pane)] = true;
  if (w.startupDone) return false;
  if (!(w.panePainted[0] && w.panePainted[1] && w.panePainted[2])) return false;
  w.startupDone = true;
  return true;
}

int StartupCommand(std::string_view firstArgument) {
  // Example: "/Receive" gives Receive Files because only "/R" is compared; an empty or
  // one-character argument gives 0.
  const std::string_view two = firstArgument.substr(0, 2);
  if (two == "/r" || two == "/R") return kCommandReceiveFiles;
  if (two == "/s" || two == "/S") return kCommandSendFiles;
  return 0;
}

CommandOutcome RunCommand(Context& ctx, MainWindowState& w, int command) {
  CommandOutcome out;
  if (w.commandRunning) return out;  // dropped, not delayed
  // The flag covers the whole switch and is cleared after it, also when a ProgramExit was caught.
  w.commandRunning = true;
  try {
    switch (command) {
      case kCommandExit:
        out.kind = CommandOutcome::Kind::kClose;
        break;
      case kCommandAbout:
        ShowMessage(ctx.ui, Owner::MainWindow, "About", kVersionText, "i", "O", 1);
        break;
      case kCommandCheckVersion:
        // Only the first button opens the page; the outcome carries the address for the desktop.
        if (ShowMessage(ctx.ui, Owner::DataPane, "", kCheckVersionText + w.upgradeUrl, "i", "OC",
                        1) == 1) {
          out.kind = CommandOutcome::Kind::kOpenUrl;
          out.url = w.upgradeUrl;
        }
        break;
      case kCommandTransferDrive:
      case kCommandPreferences:
      case kCommandWorkGroup:
      case kCommandSendSetup:
      case kCommandReceiveSetup:
      case kCommandDatabase:
        RunDialogCommand(ctx, w, command);
        break;
      case kCommandSendFiles:
      case kCommandReceiveFiles:
        // A list waiting for review refuses both Send and Receive until its arrow is clicked.
        if (RefusedDuringReview(ctx, w, command)) break;
        if (command == kCommandSendFiles) {
          StartSend(ctx, w);
        } else {
          StartReceive(ctx, w);
        }
        break;
      case kCommandVerifyDisks: {
        std::vector<std::string> faults;  // the report box lists them
        VerifyDiskSet(ReceiveSetupOf(ctx), &faults);
        break;
      }
      case kCommandHelpContents:
      case kCommandHelpIndex:
      case kCommandItemHelp:
        out.kind = CommandOutcome::Kind::kShowHelp;
        // Contents opens topic 0, Index opens -1, and the item menu's Help opens its own topic
        // number.
        out.helpTopic = command == kCommandHelpContents ? 0
                        : command == kCommandHelpIndex  ? -1
                                                        : 108;
        break;
      case kCommandExcludeNow:
      case kCommandExcludeAlways:
      case kCommandExcludeNoList:
      case kCommandIncludeNow:
      case kCommandIncludeAlways:
        // After an item command the estimate beside the prompt is counted again from the changed
        // marks.
        ApplyItemCommand(ctx, ctx.actionItems, command);
        w.reviewEstimate = SendEstimateShortText(
            CountSendEstimate(*ctx.files, ctx.settings.transferDrive, ctx.actionItems));
        break;
      default:
        break;
    }
  } catch (const ProgramExit& exit) {
    // An exit confirmed deep inside the work arrives as ProgramExit; its code goes to the desktop
    // with kExit.
    out.kind = CommandOutcome::Kind::kExit;
    out.exitCode = exit.code;
  }
  w.commandRunning = false;
  return out;
}

CommandOutcome RunContinueSend(Context& ctx, MainWindowState& w) {
  CommandOutcome out;
  // Acts only while Send waits for review and no command runs; otherwise nothing changes.
  if (w.commandRunning || w.view.activity != 's' || w.view.listShown != 'd') return out;
  w.commandRunning = true;
  try {
    // The list leaves the screen as the copying begins; its marks are what is sent.
    SetView(ctx, w, 's', ' ');
    ContinueSend(SendRunOf(ctx));
    SetView(ctx, w, ' ', ' ');
  } catch (const ProgramExit& exit) {
    out.kind = CommandOutcome::Kind::kExit;
    out.exitCode = exit.code;
  }
  w.commandRunning = false;
  return out;
}

CommandOutcome RunStartup(Context& ctx, MainWindowState& w, std::string_view firstArgument) {
  CommandOutcome out;
  // The wizard runs only when the desktop has supplied a dialog layer.
  if (w.dialogs != nullptr) {
    w.commandRunning = true;  // the wizard's scan lets the window live; no command starts
    StatusAfterDialog status(ctx.ui);
    try {
      // The wizard's exit answer gives kClose and a ProgramExit gives kExit. Either one ends
      // start-up here, without the command-line switch.
      if (RunSetupWizard(ctx, *w.dialogs) == WizardResult::kExit)
        out.kind = CommandOutcome::Kind::kClose;
    } catch (const ProgramExit& exit) {
      out.kind = CommandOutcome::Kind::kExit;
      out.exitCode = exit.code;
    }
    w.commandRunning = false;
    if (out.kind != CommandOutcome::Kind::kNone) return out;
  }
  const int command = StartupCommand(firstArgument);
  if (command == 0) return out;
  return RunCommand(ctx, w, command);
}

// A close is refused while a scan runs, whatever the view.
bool MayClose(const Context& ctx) { return !ctx.scanInProgress; }

bool WorthNotifying(const Progress& progress, const std::string& reportBefore, bool windowActive,
                    long long nowMilliseconds) {
  // All four conditions must hold: the work ended, it left a report different from the earlier
  // one, the window is not in front, and at least kNotifyAfterMilliseconds have passed since it
  // began. Example: started at 10'000 and now 45'000 gives 35'000, which is enough.
  return !progress.active && !progress.report.empty() && progress.report != reportBefore &&
         !windowActive && nowMilliseconds - progress.startMilliseconds >= kNotifyAfterMilliseconds;
}

std::string CloseQuestion(const Context& ctx, const MainWindowState& w) {
  // Send asks while its list waits for review or its copying runs; Receive asks only while its
  // work runs. An empty string means close without asking.
  if (w.view.activity == 's' && (w.view.listShown == 'd' || ctx.ui.status.progress.active))
    return "Stop sending? What was not copied yet is sent next time.";
  if (w.view.activity == 'r' && ctx.ui.status.progress.active)
    return "Stop receiving? What was not received yet is received next time.";
  return "";
}

Rect CenterDialog(const Rect& dialog, const Rect& over, int screenWidth, int screenHeight) {
  // Centres along one axis, then keeps the dialog on the screen: a negative start becomes 0, and a
  // start that would push the far edge off the screen moves back to screen - size. Example: over
  // at 100 with width 400 and a dialog 300 wide gives 150.
  const auto place = [](int start, int overSize, int size, int screen) {
    int at = start + (overSize - size) / 2;
    if (at < 0) return 0;
    if (at + size > screen) return screen - size;
    return at;
  };
  return {place(over.x, over.width, dialog.width, screenWidth),
          place(over.y, over.height, dialog.height, screenHeight), dialog.width, dialog.height};
}

const std::vector<MenuColumn>& MainMenu() {
  // Built on the first call and returned by reference afterwards.
  static const std::vector<MenuColumn> menu = {
      {"&File",
       0,
       {{kCommandVerifyDisks, "&Verify Transfer Disks"},
        {0, ""},
        {kCommandCheckVersion, "&Check for new version"},
        {0, ""},
        {kCommandExit, "&Exit"}}},
      {"&Setup",
       0,
       {{kCommandTransferDrive, "Transfer &Drive"},
        {kCommandPreferences, "&Preferences"},
        {kCommandWorkGroup, "&Work Group Configuration"},
        {kCommandSendSetup, "&Send  Setup"},
        {kCommandReceiveSetup, "&Receive Setup"}}},
      {"&Actions",
       0,
       {{kCommandReceiveFiles, "&Receive Files"}, {kCommandSendFiles, "&Send Files"}}},
      {"&Database", kCommandDatabase, {}},
      {"&Help",
       0,
       {{kCommandHelpContents, "&Contents"},
        {kCommandHelpIndex, "&Index"},
        {0, ""},
        {kCommandAbout, "&About"}}},
  };
  return menu;
}

const std::vector<MenuEntry>& ItemMenu() {
  static const std::vector<MenuEntry> menu = {
      {kCommandExcludeNow, "Exclude Now"},          {kCommandExcludeAlways, "Exclude Always"},
      {kCommandExcludeNoList, "Exclude - No List"}, {kCommandIncludeNow, "Include Now"},
      {kCommandIncludeAlways, "Include Always"},    {kCommandItemHelp, "Help"},
  };
  return menu;
}

bool NoteListShown(MainWindowState& w) {
  // Detects the change from hidden to shown: true only on the first call after the list appears,
  // and that call resets the list's position. Later calls while the list stays shown return false.
  const bool shown = w.view.listShown == 'd';
  const bool fresh = shown && !w.listWasShown;
  w.listWasShown = shown;
  if (fresh) {
    w.list.topRow = 1;
    w.list.horizontalOffset = 0;
    w.list.selectionAnchor = 1;
  }
  return fresh;
}

bool TipWanted(const Context& ctx, const MainWindowState& w) {
  // Wanted whenever the list is shown and the hide flag is not set; the caller decides when to
  // look.
  return w.view.listShown == 'd' && !IsSet(ctx.settings.hideActionItemsTip);
}

std::string ActionItemsTipText() {
  std::string text =
      "This Action Items List lets you choose files and folders to be changed on the other "
      "computers in your Work Group.  Items marked ";
  text += kCreatedMark;
  text += " will be created; Items marked ";
  text += kUpdatedMark;
  text += " will be updated; Items marked ";
  text += kDeletedMark;
  text +=
      " will be deleted; grayed items will be excluded (neither created, updated nor "
      "deleted).\r\r"
      "To edit the Action Items List: point to the item, or select a group of items with the left "
      "mouse button. Then click the right mouse button for a menu of options.\r\r"
      "When you are finished editing, click the arrow in the lower left corner to transfer the "
      "files to your Transfer Disk.";
  return text;
}

CommandOutcome TipClosed(Context& ctx, MainWindowState& w, bool dontShow) {
  CommandOutcome out;
  // An unchanged choice saves nothing.
  if (dontShow == IsSet(ctx.settings.hideActionItemsTip)) return out;
  const Flag before = ctx.settings.hideActionItemsTip;
  ctx.settings.hideActionItemsTip = dontShow ? kTrue : kFalse;
  // commandRunning drops menu commands while the save runs.
  w.commandRunning = true;
  try {
    // A save the user cancelled keeps the record as the file has it.
    if (SaveSettings(*ctx.files, ctx.ui, ctx.programFolder, ctx.settings) != 1)
      ctx.settings.hideActionItemsTip = before;
  } catch (const ProgramExit& exit) {
    out.kind = CommandOutcome::Kind::kExit;
    out.exitCode = exit.code;
  }
  w.commandRunning = false;
  return out;
}

}  // namespace px
