#include "host/core/Logger.h"

#include <algorithm>

#include "platform/runtime/culture.h"
#include "platform/runtime/stack_trace.h"

namespace Quarn::Core {

using engine::LogType;

namespace {

constexpr const char* kStackTraceKey = "StackTrace";
constexpr int kMaxTraces = 20;

bool HasTrace(const runtime::ExceptionPtr& e) {
    if (!e) return false;
    auto it = e->Data().find(kStackTraceKey);
    return it != e->Data().end() && it->second != nullptr;
}

runtime::Object Text(std::string s) {
    return runtime::Box(std::move(s));
}

}  // namespace

Logger::Logger() : stackTraceString_(runtime::HasStackTraceField()) {}

Logger::Logger(std::shared_ptr<engine::ILogHandler> logHandler)
    : logHandler_(std::move(logHandler)),
      logEnabled_(true),
      filterLogType_(LogType::Log),
      stackTraceString_(runtime::HasStackTraceField()) {}

void Logger::logHandler(std::shared_ptr<engine::ILogHandler> handler) {
    logHandler_ = std::move(handler);
}

bool Logger::IsLogTypeAllowed(LogType logType) const {
    if (!logEnabled_) return false;
    if (logType == LogType::Exception) return true;
    return filterLogType_ != LogType::Exception &&
           static_cast<int>(logType) <= static_cast<int>(filterLogType_);
}

std::string Logger::GetString(const runtime::Object& message) {
    if (!message) return "Null";
    if (auto text = message->ToStringIn(runtime::CultureInfo::InvariantCulture())) return *text;
    return message->ToString();
}

void Logger::Forward(LogType logType, const engine::Object* context, std::string_view format,
                     std::vector<runtime::Object> args) {
    if (!IsLogTypeAllowed(logType) || !logHandler_) return;
    logHandler_->LogFormat(logType, context, format, args);
}

void Logger::Log(LogType logType, const runtime::Object& message) {
    Forward(logType, nullptr, KNoTagFormat, {Text(GetString(message))});
}
void Logger::Log(LogType logType, const runtime::Object& message, const engine::Object* context) {
    Forward(logType, context, KNoTagFormat, {Text(GetString(message))});
}
void Logger::Log(LogType logType, std::string_view tag, const runtime::Object& message) {
    Forward(logType, nullptr, KTagFormat, {Text(std::string(tag)), Text(GetString(message))});
}
void Logger::Log(LogType logType, std::string_view tag, const runtime::Object& message,
                 const engine::Object* context) {
    Forward(logType, context, KTagFormat, {Text(std::string(tag)), Text(GetString(message))});
}
void Logger::Log(const runtime::Object& message) {
    Log(LogType::Log, message);
}
void Logger::Log(std::string_view tag, const runtime::Object& message) {
    Log(LogType::Log, tag, message);
}
void Logger::Log(std::string_view tag, const runtime::Object& message,
                 const engine::Object* context) {
    Log(LogType::Log, tag, message, context);
}
void Logger::LogWarning(std::string_view tag, const runtime::Object& message) {
    Log(LogType::Warning, tag, message);
}
void Logger::LogWarning(std::string_view tag, const runtime::Object& message,
                        const engine::Object* context) {
    Log(LogType::Warning, tag, message, context);
}
void Logger::LogError(std::string_view tag, const runtime::Object& message) {
    Log(LogType::Error, tag, message);
}
void Logger::LogError(std::string_view tag, const runtime::Object& message,
                      const engine::Object* context) {
    Log(LogType::Error, tag, message, context);
}
void Logger::LogFormat(LogType logType, std::string_view format,
                       const std::vector<runtime::Object>& args) {
    Forward(logType, nullptr, format, args);
}
void Logger::LogFormat(LogType logType, const engine::Object* context, std::string_view format,
                       const std::vector<runtime::Object>& args) {
    Forward(logType, context, format, args);
}

void Logger::LogException(const runtime::ExceptionPtr& exception) {
    LogException(exception, nullptr);
}

std::string Logger::CollectStackTraces(const runtime::ExceptionPtr& exception) {
    std::vector<runtime::ExceptionPtr> chain;
    for (auto current = exception; current && HasTrace(current);) {
        chain.push_back(current);
        if (static_cast<int>(chain.size()) >= kMaxTraces) break;
        auto next = current->InnerException();
        if (next == current) break;
        current = next;
    }
    std::reverse(chain.begin(), chain.end());
    std::string traces;
    for (size_t i = 0; i < chain.size(); ++i) {
        if (i) traces += "\n\n";
        traces += runtime::TextOf(chain[i]->Data().at(kStackTraceKey));
    }
    return traces;
}

void Logger::LogException(const runtime::ExceptionPtr& exception, const engine::Object* context) {
    if (!logEnabled_) return;
    runtime::ExceptionPtr e = exception;
    if (HasTrace(e)) {
        e = runtime::Demystify(e);
        std::string traces = CollectStackTraces(e);
        if (stackTraceString_ && e) {
            e->SetStackTrace("==========Vessic StackTrace==========\n" + traces +
                             "\n\n==========Normal StackTrace=========\n" + e->StackTrace());
        } else {
            engine::Debug::LogError(
                "下面的报错的额外信息：\n==========Vessic StackTrace==========\n" + traces);
        }
    }
    if (logHandler_) logHandler_->LogException(e, context);
}

}  // namespace Quarn::Core
