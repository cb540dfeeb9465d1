// Runs frames while a test waits for work that other threads hand to the main thread: when no
// frame would move anything on by itself, it sleeps until something is posted, so nothing
// depends on the machine's speed. The bound only ends a test that would otherwise hang.
#pragma once

#include <chrono>

#include "platform/engine/engine.h"
#include "platform/engine/web_request.h"

namespace testsupport {

inline constexpr auto kFailureBound = std::chrono::seconds(60);

// Runs frame() until done(). After a frame that leaves done() false, the next frame follows at
// once while busy() or the engine has frame work, else once work is posted. Answers false when
// the bound passes first.
template <class Frame, class Done, class Busy>
bool PumpUntil(Frame frame, Done done, Busy busy,
               std::chrono::steady_clock::duration bound = kFailureBound) {
    const auto limit = std::chrono::steady_clock::now() + bound;
    while (!done()) {
        frame();
        if (done()) break;
        const auto now = std::chrono::steady_clock::now();
        if (now >= limit) return false;
        if (busy() || engine::Engine::FrameWorkPending()) continue;
        if (!engine::Engine::mainThreadContext()->WaitForPosted(limit - now)) return false;
    }
    return true;
}

template <class Frame, class Done>
bool PumpUntil(Frame frame, Done done) {
    return PumpUntil(frame, done, [] { return false; });
}

// Runs frames until nothing is left to happen by itself: no request in flight, no posted work,
// no frame work, not busy(). What a test then checks did not happen will not happen later.
template <class Frame, class Busy>
bool PumpUntilSettled(Frame frame, Busy busy) {
    return PumpUntil(
        frame,
        [&] {
            return engine::WebRequest::UnraisedCount() == 0 &&
                   engine::Engine::mainThreadContext()->Pending() == 0 &&
                   !engine::Engine::FrameWorkPending() && !busy();
        },
        busy);
}

}  // namespace testsupport
