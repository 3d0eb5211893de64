/*
 * Draws a one-line bar that redraws itself in place on a terminal. Show prints nothing during the
 * first 300 ms, so short jobs stay silent, and Clear wipes the line only if something was drawn.
 */
#include "tools/progress.h"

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
  if (!terminal_ || total <= 0) return;
  const auto now = std::chrono::steady_clock::now();
  // Redraws within 100 ms are skipped, except once done reaches total, so the final state still
  // appears.
  if (now - start_ < kMoment || (shown_ && now - drawn_ < kRedraw && done < total)) return;
  drawn_ = now;
  shown_ = true;
  const int filled = static_cast<int>(kWidth * std::min(done, total) / total);
  std::fprintf(out_, "\r[%s%s] %ld/%ld %s", std::string(filled, '#').c_str(),
               std::string(kWidth - filled, '.').c_str(), done, total, what_.c_str());
  std::fflush(out_);
}

void ProgressBar::Clear() {
  if (!shown_) return;
  std::fprintf(out_, "\r\033[K");
  std::fflush(out_);
  shown_ = false;
}

}  // namespace lunker
