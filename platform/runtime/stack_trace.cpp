/*
 * Tidies an exception's stack trace, either through a replaceable function or by the built-in line
 * clean-up, which edits the given exception in place. The flag is atomic; the function is guarded
 * by a mutex.
 */
#include "platform/runtime/stack_trace.h"

#include <atomic>
#include <mutex>
#include <sstream>

namespace runtime {

namespace {
std::atomic<bool> g_hasField{true};
std::mutex g_lock;
std::function<ExceptionPtr(const ExceptionPtr&)>& Demystifier() {
    // Allocated once and never destroyed, so it stays usable during static destruction.
    static auto* fn = new std::function<ExceptionPtr(const ExceptionPtr&)>();
    return *fn;
}
}  // namespace

bool HasStackTraceField() {
    return g_hasField.load();
}
void SetHasStackTraceField(bool value) {
    g_hasField.store(value);
}

ExceptionPtr Demystify(const ExceptionPtr& e) {
    std::function<ExceptionPtr(const ExceptionPtr&)> fn;
    {
        std::lock_guard lock(g_lock);
        // Copied so that the call runs outside the lock; a replacement may then call
        // SetDemystifier without deadlock.
        fn = Demystifier();
    }
    if (fn) return fn(e);
    if (!e) return e;
    std::istringstream in(e->StackTrace());
    std::string line, out;
    while (std::getline(in, line)) {
        while (!line.empty() && (line.back() == ' ' || line.back() == '\r')) line.pop_back();
        if (line.empty()) continue;
        if (!out.empty()) out += '\n';
        out += line;
    }
    e->SetStackTrace(out);
    return e;
}

void SetDemystifier(std::function<ExceptionPtr(const ExceptionPtr&)> fn) {
    std::lock_guard lock(g_lock);
    Demystifier() = std::move(fn);
}

}  // namespace runtime
