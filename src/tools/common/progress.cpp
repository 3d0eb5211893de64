/*
 * Draws a one-line progress display that overwrites itself in place. Both forms of Show end in the
 * one taking a fraction, which decides whether to draw at all; Clear erases only what was drawn.
 */
#include "tools/common/progress.h"

#include <algorithm>

namespace lunker {

namespace {
constexpr auto kMoment = std::chrono::milliseconds(300);
constexpr auto kRedraw = std::chrono::milliseconds(100);
constexpr int kWidth = 40;
}  // namespace

ProgressBar::ProgressBar(std::FILE* out, bool terminal, std::string what)
    : out_(out),
      terminal_(terminal),
      what_(std::move(what)),
      start_(std::chrono::steady_clock::now()),
      drawn_(start_) {}

void ProgressBar::Show(long done, long total) {
  const std::string text =
      std::to_string(done) + (total > 0 ? "/" + std::to_string(total) : "") + " " + what_;
  // A negative fraction stands for an unknown total and leaves the bar out.
  Show(total > 0 ? static_cast<double>(std::min(done, total)) / total : -1.0, text);
}

void ProgressBar::Show(double fraction, const std::string& text) {
  if (!terminal_) return;
  const auto now = std::chrono::steady_clock::now();
  // Nothing is drawn in the first 300 ms; after that, draws closer than 100 ms are skipped unless
  // the work is complete.
  if (now - start_ < kMoment || (shown_ && now - drawn_ < kRedraw && fraction < 1.0)) return;
  drawn_ = now;
  shown_ = true;
  std::string bar;
  if (fraction >= 0) {
    const int filled = static_cast<int>(kWidth * std::min(fraction, 1.0));
    bar = "[" + std::string(filled, '#') + std::string(kWidth - filled, '.') + "] ";
  }
  std::fprintf(out_, "\r%s%s\033[K", bar.c_str(), text.c_str());
  std::fflush(out_);
}

void ProgressBar::Clear() {
  if (!shown_) return;
  std::fprintf(out_, "\r\033[K");
  std::fflush(out_);
  shown_ = false;
}

}  // namespace lunker
