/*
 * Plays queued key presses from the front of one deque and keeps the latest frame and cursor
 * presented.
 */
#include "support/scripted_device.h"

namespace lunker {

void ScriptedDevice::Type(std::string_view text) {
  for (char c : text) Add(keys::Char(static_cast<std::uint8_t>(c)));
}

void ScriptedDevice::Present(const ScreenBuffer& cells, const CursorState& cursor) {
  ++presents;
  lastFrame = cells;
  lastCursor = cursor;
}

std::optional<KeyPress> ScriptedDevice::NextKey() {
  if (script_.empty()) throw ScriptExhausted{};
  KeyPress press = script_.front();
  script_.pop_front();
  return press;
}

std::optional<KeyPress> ScriptedDevice::PollKey() {
  // An empty script is no error here: a polling screen sees no key and goes on, where NextKey
  // throws.
  if (script_.empty()) return std::nullopt;
  KeyPress press = script_.front();
  script_.pop_front();
  return press;
}

}  // namespace lunker
