// What the main window shows: the activity that runs and whether the Action Items list is on
// screen. Send and Receive set it; the main window reads it to decide what to paint and how to
// route the mouse. Whoever changes it repaints the panes (Desktop::RepaintPanes).
#pragma once

namespace px {

struct ViewMode {
  char activity = ' ';   // ' ' idle, 's' Send Files running, 'r' Receive Files running
  char listShown = ' ';  // ' ' nothing listed, 'd' the Action Items list is in the data pane
};

inline bool IsIdle(const ViewMode& v) { return v.activity == ' ' && v.listShown == ' '; }

}  // namespace px
