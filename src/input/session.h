#pragma once
// The state that several screens share for the whole run. main builds it and
// passes it by reference; nothing of it lives in globals.

#include "console/colour_scheme.h"
#include "console/console.h"
#include "store/location_index.h"
#include "store/log_files.h"

namespace lunker {

struct Session {
  Console& console;
  ColourScheme scheme;
  LogFiles& files;
  LocationIndex& index;
};

}  // namespace lunker
