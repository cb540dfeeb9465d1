// A one-line progress bar for the terminal: a bar, the percentage and a status text, redrawn in
// place.
#pragma once

#include <cstdio>
#include <string>

namespace player {

class ProgressBar {
public:
    explicit ProgressBar(std::FILE* out = stdout) : out_(out) {}
    // Redraws the line; percent is clamped to 0..100.
    void Draw(float percent, const std::string& status);
    // Ends the line (nothing when nothing was drawn).
    void Finish();
    bool drawn() const { return drawn_; }
    // The line as drawn (without the carriage return), for tests.
    static std::string Line(float percent, const std::string& status);

private:
    std::FILE* out_;
    bool drawn_ = false;
    std::string last_;
};

}  // namespace player
