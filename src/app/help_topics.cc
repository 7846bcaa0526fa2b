/*
 * Locates the help file in the program folder and names each topic's anchor, such as "topic105".
 */
#include "app/help_topics.h"

#include "app/context.h"

namespace px {

std::string HelpFilePath(const Context& ctx) { return ProgramFile(ctx, kHelpFileName); }

std::string HelpAnchor(int topic) {
  if (topic == 0) return "contents";
  if (topic == -1) return "index";
  return "topic" + std::to_string(topic);
}

}  // namespace px
