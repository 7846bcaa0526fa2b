/*
 * Applies the a-z to A-Z byte folding to whole strings: a folded copy, and an equality test that
 * folds both sides.
 */
#include "platform/case_fold.h"

namespace px {

std::string UpperAZ(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = UpperAZ(c);
  return out;
}

bool EqualUpperAZ(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (UpperAZ(a[i]) != UpperAZ(b[i])) return false;
  return true;
}

}  // namespace px
