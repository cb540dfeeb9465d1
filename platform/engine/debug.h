// The engine console: log types, the log-handler and logger interfaces, the default logger with
// its replaceable handler, and a capturing handler for tests. Callable from any thread; the
// default handler serialises its writes.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/runtime/exception.h"
#include "platform/runtime/object.h"

namespace engine {

class Object;

// Numbered as the engine numbers them.
enum class LogType : int { Error = 0, Assert = 1, Warning = 2, Log = 3, Exception = 4 };
const char* LogTypeName(LogType type);

class ILogHandler {
public:
    virtual ~ILogHandler() = default;
    virtual void LogFormat(LogType logType, const Object* context, std::string_view format,
                           const std::vector<runtime::Object>& args) = 0;
    virtual void LogException(const runtime::ExceptionPtr& exception, const Object* context) = 0;
};

class ILogger : public ILogHandler {
public:
    virtual std::shared_ptr<ILogHandler> logHandler() const = 0;
    virtual void logHandler(std::shared_ptr<ILogHandler> handler) = 0;
    virtual bool logEnabled() const = 0;
    virtual void logEnabled(bool value) = 0;
    virtual LogType filterLogType() const = 0;
    virtual void filterLogType(LogType value) = 0;
    virtual bool IsLogTypeAllowed(LogType logType) const = 0;
    virtual void Log(LogType logType, const runtime::Object& message) = 0;
    virtual void Log(LogType logType, const runtime::Object& message, const Object* context) = 0;
    virtual void Log(LogType logType, std::string_view tag, const runtime::Object& message) = 0;
    virtual void Log(LogType logType, std::string_view tag, const runtime::Object& message,
                     const Object* context) = 0;
    virtual void Log(const runtime::Object& message) = 0;
    virtual void Log(std::string_view tag, const runtime::Object& message) = 0;
    virtual void Log(std::string_view tag, const runtime::Object& message,
                     const Object* context) = 0;
    virtual void LogWarning(std::string_view tag, const runtime::Object& message) = 0;
    virtual void LogWarning(std::string_view tag, const runtime::Object& message,
                            const Object* context) = 0;
    virtual void LogError(std::string_view tag, const runtime::Object& message) = 0;
    virtual void LogError(std::string_view tag, const runtime::Object& message,
                          const Object* context) = 0;
    virtual void LogFormat(LogType logType, std::string_view format,
                           const std::vector<runtime::Object>& args) = 0;
    virtual void LogException(const runtime::ExceptionPtr& exception) = 0;
    using ILogHandler::LogException;
    using ILogHandler::LogFormat;
};

// Writes every entry to standard error as "<Type>: <text>"; exceptions with their full text.
class ConsoleLogHandler final : public ILogHandler {
public:
    void LogFormat(LogType logType, const Object* context, std::string_view format,
                   const std::vector<runtime::Object>& args) override;
    void LogException(const runtime::ExceptionPtr& exception, const Object* context) override;

private:
    std::mutex lock_;
};

// Records entries for tests. Thread-safe.
class CapturingLogHandler final : public ILogHandler {
public:
    struct Entry {
        LogType type;
        std::string text;                 // formatted text (the exception's text for exceptions)
        runtime::ExceptionPtr exception;  // set for exceptions
        const Object* context;
    };
    void LogFormat(LogType logType, const Object* context, std::string_view format,
                   const std::vector<runtime::Object>& args) override;
    void LogException(const runtime::ExceptionPtr& exception, const Object* context) override;

    std::vector<Entry> Entries() const;
    std::vector<std::string> Texts() const;
    // Texts of entries of one type.
    std::vector<std::string> Texts(LogType type) const;
    bool Contains(std::string_view needle) const;
    void Clear();

private:
    mutable std::mutex lock_;
    std::vector<Entry> entries_;
};

// The engine's static console entry points, over the default logger.
class Debug {
public:
    static ILogger& logger();
    static void Log(const runtime::Object& message);
    static void Log(std::string_view message);
    static void LogWarning(const runtime::Object& message);
    static void LogWarning(std::string_view message);
    static void LogError(const runtime::Object& message);
    static void LogError(std::string_view message);
    static void LogException(const runtime::ExceptionPtr& exception);
    static void LogFormat(LogType logType, std::string_view format,
                          const std::vector<runtime::Object>& args);
};

// Installs a capturing handler on the default logger for its lifetime; restores the previous
// handler afterwards.
class ScopedLogCapture {
public:
    ScopedLogCapture();
    ~ScopedLogCapture();
    ScopedLogCapture(const ScopedLogCapture&) = delete;
    ScopedLogCapture& operator=(const ScopedLogCapture&) = delete;
    CapturingLogHandler& operator*() { return *handler_; }
    CapturingLogHandler* operator->() { return handler_.get(); }

private:
    std::shared_ptr<CapturingLogHandler> handler_;
    std::shared_ptr<ILogHandler> previous_;
};

}  // namespace engine
