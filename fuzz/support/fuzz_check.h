// A property a fuzz target holds for every input. A broken one aborts, which libFuzzer reports
// with the input saved.
#pragma once
#include <cstdlib>

namespace px {

inline void FuzzCheck(bool holds) {
  if (!holds) std::abort();
}

}  // namespace px
