// The main window's engine: its layout numbers, the idle screen's pictures and hover label, the
// routing of mouse presses and moves, the painting of the three panes through a Canvas, and
// what each menu command does. The desktop (src/qt) owns the real windows, turns their events
// into these calls and carries out what they decide; it decides nothing itself.
#pragma once
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "app/action_list_view.h"
#include "app/canvas.h"

namespace px {

struct Context;
struct Settings;
struct Progress;
class DialogLayer;

// Commands of menu 101 and popup menu 102.
constexpr int kCommandExit = 40001;
constexpr int kCommandAbout = 40003;
constexpr int kCommandPreferences = 40013;
constexpr int kCommandSendSetup = 40014;
constexpr int kCommandReceiveSetup = 40015;
constexpr int kCommandTransferDrive = 40016;
// Setup > Work Group Configuration: dialog 154 outside the first-run wizard, so that the size of
// the Work Group can change later.
constexpr int kCommandWorkGroup = 40019;
constexpr int kCommandSendFiles = 40017;
constexpr int kCommandReceiveFiles = 40018;
constexpr int kCommandHelpContents = 40020;
constexpr int kCommandDatabase = 40023;
constexpr int kCommandHelpIndex = 40025;
constexpr int kCommandCheckVersion = 40028;
constexpr int kCommandItemHelp = 40030;
// File > Verify Transfer Disks: checks the set in the drive without receiving anything.
constexpr int kCommandVerifyDisks = 40041;

// What the main window shows: the activity that runs and whether the Action Items list is on
// screen. Whoever changes it repaints the panes.
struct ViewMode {
  char activity = ' ';   // ' ' idle, 's' Send Files running, 'r' Receive Files running
  char listShown = ' ';  // ' ' nothing listed, 'd' the Action Items list is in the data pane
};

// The display values, set when the window is made and on every resize.
struct Display {
  int lineHeight = 0;    // cell height of the main font
  int barHeight = 0;     // lineHeight plus the frame of a pane
  int visibleLines = 0;  // (client height - barHeight) / lineHeight + 1
  int clientWidth = 0;   // last known client size of the main window
  int clientHeight = 0;
  int arrowWidth = 0;    // the status line's arrow: lineHeight * 58 / 32
  int counterWidth = 0;  // eight "8" digits in the main font
  int cancelWidth = 0;   // the desktop's Cancel button at the right end of the status line
};

// Cell height of the main font: the first window height divided by the settings' font divisor,
// or by 33 when the settings were not read (or hold a divisor that is none of the five).
int MainFontHeight(int firstHeight, int settingsLoadResult, const Settings& settings);

struct WindowGeometry {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};
// Centred, two thirds of the screen in each direction.
WindowGeometry FirstWindowGeometry(int screenWidth, int screenHeight);
// The first height cut down to hold a whole number of lines between the bars. `frameHeight` (N)
// is what the frame, caption and menu add to the client height; `paneFrame` (E) what a pane's
// frame adds to its client height.
int FinalWindowHeight(int firstHeight, int lineHeight, int frameHeight, int paneFrame);

struct PaneLayout {
  Rect title;
  Rect data;
  Rect status;
};
PaneLayout LayoutPanes(int clientWidth, int clientHeight, int barHeight);

// The idle screen's objects, fixed in pixels whatever the window and font.
constexpr Rect kReceivePictureRect{0, 10, 181, 80};
constexpr Rect kSendPictureRect{190, 10, 181, 80};
constexpr int kReceiveLabelWidth = 91;
constexpr int kSendLabelWidth = 72;
constexpr int kLabelHeight = 19;
constexpr int kHoverDelayMs = 1500;
constexpr int kLabelBelowPointer = 24;
constexpr int kArrowX = 2;

// 1 the Receive picture, 2 the Send picture (edges included, Receive tested first), else 0.
int PictureAt(int x, int y);

enum class Pane { kTitle, kData, kStatus };
enum class MouseAction { kMove, kLeftDown, kRightDown };
enum class CursorShape { kKeep, kArrow, kHand };

// The hover label: which picture the pointer is over, whether its timer runs, where the label
// is drawn and the last pointer position.
struct HoverState {
  int icon = 0;
  bool timerRunning = false;
  Rect rect;
  int lastX = 0;
  int lastY = 0;
};

// What the desktop must do after a mouse event, in this order: set the cursor, stop the hover
// timer, repaint `repaint` of the data pane, start the hover timer, pass the press to the list,
// run the command.
struct MouseOutcome {
  CursorShape cursor = CursorShape::kKeep;
  bool killTimer = false;
  Rect repaint;  // empty: nothing
  bool startTimer = false;
  bool listClick = false;  // the list's click handler takes the press
  int command = 0;         // kCommandSendFiles or kCommandReceiveFiles from a picture
  bool continueSend = false;
};

struct MainWindowState {
  ViewMode view;
  Display display;
  HoverState hover;
  ActionListView list;
  std::array<bool, 3> panePainted{};  // title, data, status
  bool startupDone = false;           // the first complete paint has run the start-up steps
  bool commandRunning = false;        // a command's long work runs: menu commands are dropped
  bool listWasShown = false;          // the list was on screen at the last look
  std::string reviewEstimate;         // what the reviewed list would write, beside the prompt
  std::string upgradeUrl;             // the maker's upgrade page (a build setting)
  DialogLayer* dialogs = nullptr;     // the desktop's dialogs (Setup menu, Database, wizard)
};

MouseOutcome RouteMouse(MainWindowState& w, Pane pane, MouseAction action, int x, int y);
// The hover timer fired: returns the label's rectangle to repaint (empty when nothing shows).
Rect HoverTimerFired(MainWindowState& w);

// Resize of the main window's client area. False when the size is the one last known (nothing
// to do); else the visible lines are recomputed and the desktop moves the panes, calls
// LayoutList with the data pane's client size and repaints title, data and status panes.
bool ResizeClient(MainWindowState& w, int clientWidth, int clientHeight);
void LayoutList(MainWindowState& w, int dataWidth, int dataHeight, Canvas& measure);

// Where a dialog opens over a window: centred, kept on the screen (x and y; width and height
// as given).
Rect CenterDialog(const Rect& dialog, const Rect& over, int screenWidth, int screenHeight);

// The painters. Each draws the whole pane (width and height are its client size).
void PaintTitlePane(Context& ctx, MainWindowState& w, Canvas& canvas, int width);
void PaintDataPane(Context& ctx, MainWindowState& w, Canvas& canvas, int width, int height);
void PaintStatusPane(Context& ctx, MainWindowState& w, Canvas& canvas, int width);

// The first paint of the three panes is complete: true once per run; the desktop then runs
// the start-up steps (the command-line switch).
bool NotePanePainted(MainWindowState& w, Pane pane);

// The command of the first command-line argument: "/r" Receive Files, "/s" Send Files (only
// its first two characters count), 0 for anything else.
int StartupCommand(std::string_view firstArgument);

// The menus: menu 101 (the bar) and popup menu 102 of the list. An entry with command 0 is a
// separator; a column with a command is an item of the bar itself.
struct MenuEntry {
  int command = 0;
  const char* text = "";
};
struct MenuColumn {
  const char* title = "";
  int command = 0;
  std::vector<MenuEntry> items;
};
const std::vector<MenuColumn>& MainMenu();
const std::vector<MenuEntry>& ItemMenu();

// What a command asks of the desktop beyond what the engine did itself: close the window (a
// close request, refused during a scan), end the program at once with `exitCode` (the user
// confirmed an exit deep inside), open help at a topic, or open a web page.
struct CommandOutcome {
  enum class Kind { kNone, kClose, kExit, kShowHelp, kOpenUrl };
  Kind kind = Kind::kNone;
  int exitCode = 0;
  int helpTopic = 0;
  std::string url;
};

// Runs a command of menu 101 or popup menu 102 (or a picture, or the command-line switch).
// Dropped while another command runs. A command that ends the program (the user confirmed an
// exit) gives kClose.
CommandOutcome RunCommand(Context& ctx, MainWindowState& w, int command);

// The first complete paint of the three panes, once per run: the first-run wizard (over
// `w.dialogs`), then the command of the first command-line argument. The wizard's exit question
// answered Yes gives kClose.
CommandOutcome RunStartup(Context& ctx, MainWindowState& w, std::string_view firstArgument);

// The arrow of the status line was clicked while the list waits for review: Send goes on.
CommandOutcome RunContinueSend(Context& ctx, MainWindowState& w);

// After every command: true when the list has just come on screen. A new list starts at its
// first row, unshifted, with the anchor on row 1 (a shorter list must not open beyond its end).
bool NoteListShown(MainWindowState& w);

// The tip about the list (dialog 155) is wanted when the list has just been shown for review
// and the user has not asked to hide it. Its text, and what its closing does: the choice of
// "Don't show this again" is saved with the settings when it changed.
bool TipWanted(const Context& ctx, const MainWindowState& w);
std::string ActionItemsTipText();
CommandOutcome TipClosed(Context& ctx, MainWindowState& w, bool dontShow);

// A close request (close box, File > Exit, another program): refused while a scan runs.
bool MayClose(const Context& ctx);
// What a close request asks first (Yes goes on, No is the default), or "" when nothing needs
// asking: a Send whose list waits for review or whose copying runs, or a Receive that runs.
std::string CloseQuestion(const Context& ctx, const MainWindowState& w);

// Work that ran at least this long is worth a desktop notification when it ends unseen.
constexpr long long kNotifyAfterMilliseconds = 30'000;
// After a command: whether the work it ran deserves a notification. It does when it made an end
// report of its own (not the one shown before, `reportBefore`), ran for kNotifyAfterMilliseconds
// or longer by `nowMilliseconds`, and the window is not in front (`windowActive`).
bool WorthNotifying(const Progress& progress, const std::string& reportBefore, bool windowActive,
                    long long nowMilliseconds);

}  // namespace px
