#pragma once
// The benchmarks' device: plays a script of keys and keeps the frame shown at
// every key wait; when the script runs out it throws ScriptDone.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "console/device.h"

namespace lunker {

struct ScriptDone {};

class FrameRecorder : public Device {
 public:
  explicit FrameRecorder(std::vector<KeyPress> keys = {}) : keys_(std::move(keys)) {}
  // Each character typed as one key press.
  explicit FrameRecorder(std::string_view typed) {
    for (char c : typed) keys_.push_back(KeyPress{static_cast<std::uint8_t>(c), 0, 0});
  }
  void Present(const ScreenBuffer& cells, const CursorState& cursor) override {
    frame_ = cells;
    cursor_ = cursor;
  }
  std::optional<KeyPress> NextKey() override {
    waits.push_back({frame_, cursor_});
    if (next_ == keys_.size()) throw ScriptDone{};
    return keys_[next_++];
  }
  std::optional<KeyPress> PollKey() override { return std::nullopt; }
  void Beep() override {}
  void Tone(int, int) override {}
  void Pause(std::chrono::milliseconds) override {}
  bool ColourDisplay() override { return true; }

  std::vector<std::pair<ScreenBuffer, CursorState>> waits;

 private:
  std::vector<KeyPress> keys_;
  std::size_t next_ = 0;
  ScreenBuffer frame_;
  CursorState cursor_;
};

}  // namespace lunker
