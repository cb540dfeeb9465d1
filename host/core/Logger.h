// The framework's log handler. Installed between the engine's default logger and that logger's
// previous handler: every message and exception passes through and is forwarded to the wrapped
// handler; exceptions that went through interpreted code (a "StackTrace" data entry) get their
// interpreted stack traces put in front of their own. Runs on whatever thread logs; keeps no
// mutable state after construction.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/debug.h"

namespace Quarn::Core {

class Logger : public engine::ILogger {
public:
    static constexpr std::string_view KNoTagFormat = "{0}";
    static constexpr std::string_view KTagFormat = "{0}: {1}";

    // No handler, disabled, filter Error.
    Logger();
    // Wraps the handler; enabled, filter Log (every type passes).
    explicit Logger(std::shared_ptr<engine::ILogHandler> logHandler);

    std::shared_ptr<engine::ILogHandler> logHandler() const override { return logHandler_; }
    void logHandler(std::shared_ptr<engine::ILogHandler> handler) override;
    bool logEnabled() const override { return logEnabled_; }
    void logEnabled(bool value) override { logEnabled_ = value; }
    engine::LogType filterLogType() const override { return filterLogType_; }
    void filterLogType(engine::LogType value) override { filterLogType_ = value; }

    bool IsLogTypeAllowed(engine::LogType logType) const override;
    void Log(engine::LogType logType, const runtime::Object& message) override;
    void Log(engine::LogType logType, const runtime::Object& message,
             const engine::Object* context) override;
    void Log(engine::LogType logType, std::string_view tag,
             const runtime::Object& message) override;
    void Log(engine::LogType logType, std::string_view tag, const runtime::Object& message,
             const engine::Object* context) override;
    void Log(const runtime::Object& message) override;
    void Log(std::string_view tag, const runtime::Object& message) override;
    void Log(std::string_view tag, const runtime::Object& message,
             const engine::Object* context) override;
    void LogWarning(std::string_view tag, const runtime::Object& message) override;
    void LogWarning(std::string_view tag, const runtime::Object& message,
                    const engine::Object* context) override;
    void LogError(std::string_view tag, const runtime::Object& message) override;
    void LogError(std::string_view tag, const runtime::Object& message,
                  const engine::Object* context) override;
    void LogFormat(engine::LogType logType, std::string_view format,
                   const std::vector<runtime::Object>& args) override;
    void LogException(const runtime::ExceptionPtr& exception) override;
    void LogFormat(engine::LogType logType, const engine::Object* context, std::string_view format,
                   const std::vector<runtime::Object>& args) override;
    void LogException(const runtime::ExceptionPtr& exception,
                      const engine::Object* context) override;

    // "Null" for null; the invariant-culture text for values that format by culture; else the
    // object's own text.
    static std::string GetString(const runtime::Object& message);

    // The interpreted stack traces of an exception chain (at most 20, innermost first, joined by a
    // blank line).
    static std::string CollectStackTraces(const runtime::ExceptionPtr& exception);

private:
    void Forward(engine::LogType logType, const engine::Object* context, std::string_view format,
                 std::vector<runtime::Object> args);

    std::shared_ptr<engine::ILogHandler> logHandler_;
    bool logEnabled_ = false;
    engine::LogType filterLogType_ = engine::LogType::Error;
    bool stackTraceString_ = false;  // whether the runtime lets the trace text be replaced
};

}  // namespace Quarn::Core
