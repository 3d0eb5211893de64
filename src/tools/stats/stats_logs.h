#pragma once
// Several logs read as one (a family's or a club's): a day stored alike in
// two of them is one day fished, not two.

#include <string>
#include <unordered_set>

#include "tools/stats/stats_log.h"

namespace lunker {

// The days seen so far, each by everything stored for it: every field of its
// general section, its catch lines and its remarks lines, in order. The links
// between records are not the day's own and are left out.
class SeenDays {
 public:
  // True when no day alike was added before.
  bool Add(const LoggedDay& day);

 private:
  std::unordered_set<std::string> seen_;
  std::string key_;
};

}  // namespace lunker
