/*
 * Sends log messages through one process-wide logger to a replaceable handler. The Debug functions
 * box plain text and call the logger, which applies its filters and passes a format with arguments
 * to the installed handler; the handler builds the final text and prints or stores it. The
 * logger's settings are atomic and each handler guards its output with its own lock, so threads
 * can log while settings change. ScopedLogCapture installs a storing handler for its lifetime and
 * then puts the earlier one back.
 */
#include "platform/engine/debug.h"

#include <atomic>
#include <cstdio>

#include "platform/runtime/format.h"

namespace engine {

const char* LogTypeName(LogType type) {
    switch (type) {
        case LogType::Error:
            return "Error";
        case LogType::Assert:
            return "Assert";
        case LogType::Warning:
            return "Warning";
        case LogType::Log:
            return "Log";
        case LogType::Exception:
            return "Exception";
    }
    // Reached only for a value outside the enumerators above.
    return "Log";
}

namespace {

// A format that cannot be applied is logged as raw text, so a bad log call does not throw into the
// code that made it.
std::string SafeFormat(std::string_view format, const std::vector<runtime::Object>& args) {
    try {
        return runtime::Format(format, args);
    } catch (...) {
        return std::string(format);
    }
}

// Prefers the culture-invariant text, so output does not vary with the current culture, and falls
// back to plain ToString when the object offers none.
std::string TextOfMessage(const runtime::Object& message) {
    if (!message) return "Null";
    auto text = message->ToStringIn(runtime::CultureInfo::InvariantCulture());
    return text ? *text : message->ToString();
}

// The engine's default logger: filters, then hands everything to its handler.
class DefaultLogger final : public ILogger {
public:
    DefaultLogger() : handler_(std::make_shared<ConsoleLogHandler>()) {}

    // Returns a shared copy: a handler replaced by another thread during a log call stays alive
    // until that call is over.
    std::shared_ptr<ILogHandler> logHandler() const override { return std::atomic_load(&handler_); }
    void logHandler(std::shared_ptr<ILogHandler> handler) override {
        std::atomic_store(&handler_, std::move(handler));
    }
    bool logEnabled() const override { return enabled_.load(); }
    void logEnabled(bool value) override { enabled_.store(value); }
    LogType filterLogType() const override { return filter_.load(); }
    void filterLogType(LogType value) override { filter_.store(value); }
    // While logging is enabled, exceptions pass whatever the filter is, and a filter of Exception
    // lets nothing else through. Otherwise a type passes when its number is not above the
    // filter's, so the numeric order of LogType matters.
    bool IsLogTypeAllowed(LogType logType) const override {
        if (!logEnabled()) return false;
        if (logType == LogType::Exception) return true;
        LogType f = filterLogType();
        return f != LogType::Exception && static_cast<int>(logType) <= static_cast<int>(f);
    }
    // The overloads down to LogError differ only in defaults: a missing context becomes null, and
    // a missing type becomes LogType::Log. Untagged ones end in Forward, tagged ones in
    // ForwardTagged.
    void Log(LogType t, const runtime::Object& m) override { Forward(t, nullptr, m); }
    void Log(LogType t, const runtime::Object& m, const Object* c) override { Forward(t, c, m); }
    void Log(LogType t, std::string_view tag, const runtime::Object& m) override {
        ForwardTagged(t, nullptr, tag, m);
    }
    void Log(LogType t, std::string_view tag, const runtime::Object& m, const Object* c) override {
        ForwardTagged(t, c, tag, m);
    }
    void Log(const runtime::Object& m) override { Forward(LogType::Log, nullptr, m); }
    void Log(std::string_view tag, const runtime::Object& m) override {
        ForwardTagged(LogType::Log, nullptr, tag, m);
    }
    void Log(std::string_view tag, const runtime::Object& m, const Object* c) override {
        ForwardTagged(LogType::Log, c, tag, m);
    }
    void LogWarning(std::string_view tag, const runtime::Object& m) override {
        ForwardTagged(LogType::Warning, nullptr, tag, m);
    }
    void LogWarning(std::string_view tag, const runtime::Object& m, const Object* c) override {
        ForwardTagged(LogType::Warning, c, tag, m);
    }
    void LogError(std::string_view tag, const runtime::Object& m) override {
        ForwardTagged(LogType::Error, nullptr, tag, m);
    }
    void LogError(std::string_view tag, const runtime::Object& m, const Object* c) override {
        ForwardTagged(LogType::Error, c, tag, m);
    }
    void LogFormat(LogType t, std::string_view format,
                   const std::vector<runtime::Object>& args) override {
        LogFormat(t, nullptr, format, args);
    }
    void LogFormat(LogType t, const Object* c, std::string_view format,
                   const std::vector<runtime::Object>& args) override {
        if (!IsLogTypeAllowed(t)) return;
        // With a null handler installed the message is dropped. One load serves both the test and
        // the call, so a swap in between cannot leave h null.
        if (auto h = logHandler()) h->LogFormat(t, c, format, args);
    }
    void LogException(const runtime::ExceptionPtr& e) override { LogException(e, nullptr); }
    void LogException(const runtime::ExceptionPtr& e, const Object* c) override {
        // Only the enabled switch applies, which agrees with IsLogTypeAllowed for exceptions.
        if (!logEnabled()) return;
        if (auto h = logHandler()) h->LogException(e, c);
    }

private:
    // The message travels as an argument and not as the format, so braces in it are kept: the text
    // "{5}" is logged as "{5}". Filtering comes first, so a refused message is never converted to
    // text.
    void Forward(LogType t, const Object* c, const runtime::Object& m) {
        if (!IsLogTypeAllowed(t)) return;
        if (auto h = logHandler()) h->LogFormat(t, c, "{0}", {runtime::Box(TextOfMessage(m))});
    }
    // Tag "Net" with message "up" gives "Net: up".
    void ForwardTagged(LogType t, const Object* c, std::string_view tag, const runtime::Object& m) {
        if (!IsLogTypeAllowed(t)) return;
        if (auto h = logHandler()) {
            h->LogFormat(t, c, "{0}: {1}",
                         {runtime::Box(std::string(tag)), runtime::Box(TextOfMessage(m))});
        }
    }

    // Once constructed, touched only through atomic_load and atomic_store; a plain read or write
    // would race with them.
    std::shared_ptr<ILogHandler> handler_;
    std::atomic<bool> enabled_{true};
    std::atomic<LogType> filter_{LogType::Log};
};

}  // namespace

void ConsoleLogHandler::LogFormat(LogType logType, const Object*, std::string_view format,
                                  const std::vector<runtime::Object>& args) {
    // Formatted before the lock is taken, because it may run an argument's own ToString; one that
    // logs in turn would otherwise meet a lock its own thread holds.
    std::string text = SafeFormat(format, args);
    std::lock_guard lock(lock_);
    std::fprintf(stderr, "%s: %s\n", LogTypeName(logType), text.c_str());
}

void ConsoleLogHandler::LogException(const runtime::ExceptionPtr& exception, const Object*) {
    // A null exception is still logged, as "Null".
    std::string text = exception ? exception->ToString() : std::string("Null");
    std::lock_guard lock(lock_);
    std::fprintf(stderr, "Exception: %s\n", text.c_str());
}

void CapturingLogHandler::LogFormat(LogType logType, const Object* context, std::string_view format,
                                    const std::vector<runtime::Object>& args) {
    std::string text = SafeFormat(format, args);
    std::lock_guard lock(lock_);
    entries_.push_back({logType, std::move(text), nullptr, context});
}

void CapturingLogHandler::LogException(const runtime::ExceptionPtr& exception,
                                       const Object* context) {
    std::string text = exception ? exception->ToString() : std::string("Null");
    std::lock_guard lock(lock_);
    // Keeps the exception object beside its text; entries from LogFormat hold null in that place.
    entries_.push_back({LogType::Exception, std::move(text), exception, context});
}

// Returns a copy made under the lock, so the caller can walk it while other threads go on logging.
std::vector<CapturingLogHandler::Entry> CapturingLogHandler::Entries() const {
    std::lock_guard lock(lock_);
    return entries_;
}

std::vector<std::string> CapturingLogHandler::Texts() const {
    std::lock_guard lock(lock_);
    std::vector<std::string> out;
    for (const auto& e : entries_) out.push_back(e.text);
    return out;
}

// Exact type match, in the order logged; unlike the logger's filter, it does not include
// lower-numbered types.
std::vector<std::string> CapturingLogHandler::Texts(LogType type) const {
    std::lock_guard lock(lock_);
    std::vector<std::string> out;
    for (const auto& e : entries_) {
        if (e.type == type) out.push_back(e.text);
    }
    return out;
}

// Case-sensitive substring search over entries of every type, exception texts included. An empty
// needle matches as soon as one entry exists.
bool CapturingLogHandler::Contains(std::string_view needle) const {
    std::lock_guard lock(lock_);
    for (const auto& e : entries_) {
        if (e.text.find(needle) != std::string::npos) return true;
    }
    return false;
}

void CapturingLogHandler::Clear() {
    std::lock_guard lock(lock_);
    entries_.clear();
}

// Created on first use and never deleted, so code running during static destruction can still log.
ILogger& Debug::logger() {
    static auto* instance = new DefaultLogger();
    return *instance;
}

void Debug::Log(const runtime::Object& message) {
    logger().Log(LogType::Log, message);
}
// Boxing copies the characters into a string, so the view need not outlive the call.
void Debug::Log(std::string_view message) {
    Log(runtime::Box(std::string(message)));
}
void Debug::LogWarning(const runtime::Object& message) {
    logger().Log(LogType::Warning, message);
}
void Debug::LogWarning(std::string_view message) {
    LogWarning(runtime::Box(std::string(message)));
}
void Debug::LogError(const runtime::Object& message) {
    logger().Log(LogType::Error, message);
}
void Debug::LogError(std::string_view message) {
    LogError(runtime::Box(std::string(message)));
}
void Debug::LogException(const runtime::ExceptionPtr& exception) {
    logger().LogException(exception, nullptr);
}
void Debug::LogFormat(LogType logType, std::string_view format,
                      const std::vector<runtime::Object>& args) {
    logger().LogFormat(logType, format, args);
}

// previous_ is read before the body installs the new handler, so it holds the handler that was
// active until now.
ScopedLogCapture::ScopedLogCapture()
    : handler_(std::make_shared<CapturingLogHandler>()), previous_(Debug::logger().logHandler()) {
    Debug::logger().logHandler(handler_);
}

// Restores the remembered handler whatever is installed by then, so nested captures must end in
// reverse order. If A starts, then B, and A ends first, ending B puts A's handler back.
ScopedLogCapture::~ScopedLogCapture() {
    Debug::logger().logHandler(previous_);
}

}  // namespace engine
