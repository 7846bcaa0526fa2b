#include "core/context.h"

namespace px {

std::string JoinPath(std::string_view folder, std::string_view name) {
  std::string out(folder);
  char sep = IsDrivePath(folder) ? '\\' : '/';
  if (out.empty() || out.back() != sep) out += sep;
  out += name;
  return out;
}

std::string ProgramFile(const Context& ctx, std::string_view name) {
  return JoinPath(ctx.programFolder, name);
}

}  // namespace px
