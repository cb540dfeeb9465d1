#include "apps/player/ProgressBar.h"

#include <algorithm>
#include <cmath>

namespace player {

std::string ProgressBar::Line(float percent, const std::string& status) {
    constexpr int kWidth = 30;
    float p = std::isfinite(percent) ? std::clamp(percent, 0.0f, 100.0f) : 0.0f;
    int filled = static_cast<int>(p / 100.0f * kWidth);
    std::string bar(static_cast<std::size_t>(filled), '#');
    bar.append(static_cast<std::size_t>(kWidth - filled), '-');
    char text[64];
    std::snprintf(text, sizeof text, "[%s] %5.1f%%  ", bar.c_str(), static_cast<double>(p));
    return text + status;
}

void ProgressBar::Draw(float percent, const std::string& status) {
    std::string line = Line(percent, status);
    if (drawn_ && line == last_) return;  // one frame after another often changes nothing
    // Pad over what is left of a longer previous line.
    std::size_t pad = last_.size() > line.size() ? last_.size() - line.size() : 0;
    last_ = line;
    std::fprintf(out_, "\r%s%s", line.c_str(), std::string(pad, ' ').c_str());
    std::fflush(out_);
    drawn_ = true;
}

void ProgressBar::Finish() {
    if (drawn_) std::fputc('\n', out_);
    drawn_ = false;
    last_.clear();
    std::fflush(out_);
}

}  // namespace player
