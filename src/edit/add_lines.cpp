#include "edit/add_lines.h"

namespace lunker {

// Not built yet: the viewer's hand-off only sounds the bell.
AddLinesResult AddLines(Session& session, const AddLinesInputs& inputs) {
  session.console.Beep();
  return {false, inputs.lastRemark, inputs.linesShown};
}

}  // namespace lunker
