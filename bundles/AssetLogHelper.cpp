/*
 * Passes messages on to the engine's debug console and turns an exception into one error text,
 * with its stack trace entry, when there is one, ahead of the full text.
 */
#include "bundles/AssetLogHelper.h"

#include "platform/engine/debug.h"

namespace Tarqo {

void AssetLogHelper::Log(std::string_view message) {
    engine::Debug::Log(message);
}

void AssetLogHelper::LogError(std::string_view message) {
    engine::Debug::LogError(message);
}

void AssetLogHelper::LogError(const runtime::ExceptionPtr& exception) {
    if (!exception) {
        // A null exception still produces an error entry, with empty text.
        engine::Debug::LogError(std::string_view{});
        return;
    }
    auto it = exception->Data().find("StackTrace");
    if (it != exception->Data().end()) {
        engine::Debug::LogError(runtime::TextOf(it->second) + "\n" + exception->ToString());
    } else {
        engine::Debug::LogError(exception->ToString());
    }
}

}  // namespace Tarqo
