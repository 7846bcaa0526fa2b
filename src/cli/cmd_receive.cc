#include <cstdio>

#include "cli/commands.h"
#include "core/context.h"
#include "receive/receive_files.h"

namespace px {

int RunReceiveCommand(Context& ctx, const Args& args) {
  if (!args.empty()) {
    std::fputs("usage: paxtrel receive\n", stderr);
    return 2;
  }
  ReceiveFiles(ctx);
  return 0;
}

}  // namespace px
