// A one-line progress bar for the terminal: percentage, speed and size, redrawn in place.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace player {

// "12.3 KiB" style sizes.
std::string FormatBytes(double bytes);

class ProgressBar {
public:
    explicit ProgressBar(std::FILE* out = stdout) : out_(out) {}
    // Redraws the line; percent is clamped to 0..100.
    void Draw(float percent, int64_t bytesPerSecond, int64_t doneBytes, int64_t totalBytes);
    // Ends the line.
    void Finish();
    // The line as drawn (without the carriage return), for tests.
    static std::string Line(float percent, int64_t bytesPerSecond, int64_t doneBytes,
                            int64_t totalBytes);

private:
    std::FILE* out_;
    bool drawn_ = false;
    std::string last_;
};

}  // namespace player
