/*
 * Resolves file names against the program folder held in a Context.
 */
#include "core/context.h"

namespace px {

std::string ProgramFile(const Context& ctx, std::string_view name) {
  return JoinPath(ctx.programFolder, name);
}

}  // namespace px
