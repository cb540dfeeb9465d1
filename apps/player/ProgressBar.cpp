#include "apps/player/ProgressBar.h"

#include <algorithm>
#include <cmath>

namespace player {

std::string FormatBytes(double bytes) {
    static const char* kUnits[] = {"B", "KiB", "MiB", "GiB"};
    int unit = 0;
    while (bytes >= 1024 && unit < 3) {
        bytes /= 1024;
        ++unit;
    }
    char text[32];
    std::snprintf(text, sizeof text, unit == 0 ? "%.0f %s" : "%.1f %s", bytes, kUnits[unit]);
    return text;
}

std::string ProgressBar::Line(float percent, int64_t bytesPerSecond, int64_t doneBytes,
                              int64_t totalBytes) {
    constexpr int kWidth = 30;
    float p = std::isfinite(percent) ? std::clamp(percent, 0.0f, 100.0f) : 0.0f;
    int filled = static_cast<int>(p / 100.0f * kWidth);
    std::string bar(static_cast<std::size_t>(filled), '#');
    bar.append(static_cast<std::size_t>(kWidth - filled), '-');
    char text[160];
    std::snprintf(text, sizeof text, "[%s] %5.1f%%  %s/s  %s / %s", bar.c_str(), p,
                  FormatBytes(static_cast<double>(std::max<int64_t>(0, bytesPerSecond))).c_str(),
                  FormatBytes(static_cast<double>(std::max<int64_t>(0, doneBytes))).c_str(),
                  FormatBytes(static_cast<double>(std::max<int64_t>(0, totalBytes))).c_str());
    return text;
}

void ProgressBar::Draw(float percent, int64_t bytesPerSecond, int64_t doneBytes,
                       int64_t totalBytes) {
    std::string line = Line(percent, bytesPerSecond, doneBytes, totalBytes);
    if (drawn_ && line == last_) return;  // one frame after another often changes nothing
    last_ = line;
    std::fprintf(out_, "\r%s   ", line.c_str());
    std::fflush(out_);
    drawn_ = true;
}

void ProgressBar::Finish() {
    if (drawn_) std::fputc('\n', out_);
    drawn_ = false;
    std::fflush(out_);
}

}  // namespace player
