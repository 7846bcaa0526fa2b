// Help: "PXL010.hlp" in the program folder is an HTML document of ours with one anchor per topic;
// the desktop shows it in the program's own help window, reused for every topic. "PXL010.cnt"
// lists the topics.
#pragma once
#include <string>

namespace px {

struct Context;

constexpr char kHelpFileName[] = "PXL010.hlp";
constexpr char kHelpContentsFileName[] = "PXL010.cnt";

// Topics: 0 contents, -1 index, 101 Transfer Drive, 102 Preferences, 103 SEND Setup,
// 104 RECEIVE Setup, 105 Select Database Set, 108 the Action Items list.
std::string HelpFilePath(const Context& ctx);
// The anchor of a topic in the help file: "contents", "index" or "topic" and its number.
std::string HelpAnchor(int topic);

}  // namespace px
